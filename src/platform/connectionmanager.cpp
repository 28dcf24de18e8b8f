#include "platform/connectionmanager.h"
