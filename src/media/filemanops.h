#pragma once

#include <QString>

namespace velmo {

// What the file manager's tools do with the original path (Edit10) and the
// new one (Edit11), inside the music library only. Every refusal changes
// nothing and says why.
enum class FileTool { Copy, Mkdir, Del, Ren };

struct FileToolResult
{
    bool done = false;
    QString message; // "Copied to ...", "Not done - ...", ...
};

struct FileToolRequest
{
    FileTool tool = FileTool::Copy;
    QString original; // Edit10
    QString target;   // Edit11
    QString root;     // the music folder
    QString playing;  // the title playing (or paused); empty when none
};

// Whether `path` lies inside `root` (or is it) once "..", "." and symbolic
// links are resolved; a path that does not exist yet counts by its folder.
bool insideRoot(const QString &path, const QString &root);

// The refusal a request meets, empty when it may go ahead. Del asks this at
// its first press, before the question.
QString refusal(const FileToolRequest &request);

// Runs the request (after the same checks).
FileToolResult runFileTool(const FileToolRequest &request);

// The question of Del's first press.
QString deleteQuestion(const QString &original);

} // namespace velmo
