#pragma once

namespace velmo::notebook {

// The pages of the settings notebook, in their order; modules put their
// content and keys on them by these numbers.
enum Page : int {
    SystemInformation = 0,
    ScreenPage,
    DirsStuff,
    RearCam,
    ExitPage,
    ColorPage,
    MainImagePage,
    HelpPage,
    CanUsbPage,
    StringsPage,
    SpecialPage,
    PageCount
};

} // namespace velmo::notebook
