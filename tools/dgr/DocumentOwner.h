#pragma once
// The owner of the documents a command opens, and the end of the process.
//
// A command runs once and the process ends. Tearing down a diagram of tens of thousands of
// elements, object by object, costs about half as long as reading it, for memory the
// operating system takes back at once. So the documents stay alive until the process ends
// and EndProcess leaves without tearing anything down. Builds with the address sanitizer tear
// everything down as usual, so its leak check still sees what the commands leave behind.
class QTextStream;
class QWidget;

// The widget that owns the command's documents; made on first use.
QWidget& DocumentOwner();

// Flushes out and err and ends the process with code, or (when tearing down) frees the
// documents and returns code for main to return.
int EndProcess(int code, QTextStream& out, QTextStream& err);
