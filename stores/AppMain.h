#pragma once

#include "RendererChoice.h"

class QQmlEngine;

namespace K7V
{
class AppActionTypes;
class AppOptions;

/// The OpenGL implementation the "--opengl" option names, as an application attribute; OpenGL ES
/// when it names none or an unknown one. Runs before the GUI application object exists.
void setOpenGLImplementation(const AppOptions &options);
void setOpenGLImplementation();

/// The Qt Quick graphics back end the "--renderer" option names; Qt's default when it names none
/// (or one this platform does not offer). Runs before the first window is created.
void setRendererInterface(const AppOptions &options);
void setRendererInterface();

/// Starts reading the OpenGL renderer when neither "--renderer", QT_QUICK_BACKEND nor QSG_RHI_BACKEND
/// names a back end, so that chooseRenderer() can tell; `arguments` are the program's, after its name,
/// as it was given them. After the application object exists.
void startReadingOpenGLRenderer(const AppOptions &options, OpenGLRendererReader &reader, const QStringList &arguments);

/// The file in which OpenGLRendererReader keeps the OpenGL found between starts: in the application's
/// cache folder.
QString keptOpenGLRendererFile();

/// Where neither "--renderer", QT_QUICK_BACKEND nor QSG_RHI_BACKEND names a back end, selects Qt Quick's software
/// renderer when the OpenGL the reader found is only a software rasteriser, and logs which renderer
/// draws and why. After setRendererInterface() and the log handler, before the first window is
/// created.
RendererChoice_t chooseRenderer(const AppOptions &options, OpenGLRendererReader &reader);

/// The reading process of OpenGLRendererReader: prints the GL_RENDERER string on standard output and
/// returns 0, or returns 1 when no OpenGL context could be made. Creates its own GUI application
/// object; after setOpenGLImplementation().
int printOpenGLRenderer(int argc, char **argv);

/// Lets a window draw as soon as it asks for a frame. Qt otherwise holds each frame request back
/// for 5 ms; with the software back end, which draws on the GUI thread without waiting for the
/// display, that pause comes on top of every frame and caps a busy grid well below 60 frames per
/// second. A value set in the environment (QT_QPA_UPDATE_IDLE_TIME) is kept. Runs before the
/// first window is shown.
void deliverFrameRequestsAtOnce();

/// Registers the fonts of the resource folder "Fonts/" and maps the title family "BankGothic" to
/// its stand-in face. Needs the GUI application object.
void registerApplicationFonts();

/// Selects the Quick Controls style "K7vStyle" with the fallback "Universal"; before the first QML
/// engine is created.
void selectControlsStyle();

/// Gives an engine the QML import paths and publishes the action creator, `actionTypes`, the root
/// store, its domain stores and the logger store as context properties. The root store's
/// application data must be initialised first; `actionTypes` must outlive the engine.
void setUpQmlEngine(QQmlEngine &engine, AppActionTypes &actionTypes);
} // namespace K7V

/// The program: reads the command line (--help, --version and a usage error print and return at
/// once: 0, 0 and 2), creates the application, the log, the QML engine and the
/// stores, loads the main window and runs the event loop. Returns the process exit code: the event
/// loop's, or -1 when the main window cannot be loaded.
int qMain(int argc, char **argv);
