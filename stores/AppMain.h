#pragma once

namespace K7V
{
class AppOptions;

/// The OpenGL implementation the "--opengl" option names, as an application attribute; OpenGL ES
/// when it names none or an unknown one. Runs before the GUI application object exists.
void setOpenGLImplementation(const AppOptions &options);
void setOpenGLImplementation();

/// The Qt Quick graphics back end the "--renderer" option names; Qt's default when it names none
/// (or one this platform does not offer). Runs before the first window is created.
void setRendererInterface(const AppOptions &options);
void setRendererInterface();
} // namespace K7V

/// The program: reads the command line, creates the application, the log, the QML engine and the
/// stores, loads the main window and runs the event loop. Returns the process exit code: the event
/// loop's, or -1 when the main window cannot be loaded.
int qMain(int argc, char **argv);
