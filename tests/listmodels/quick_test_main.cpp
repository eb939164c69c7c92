// Runs the Qt Quick Test files of the folder given with -input. The QML modules under test
// are linked whole, so they register while the application object is constructed.

#include <QtQuickTest>

QUICK_TEST_MAIN(listmodels)
