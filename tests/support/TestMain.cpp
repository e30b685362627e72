#include "platform/ProgramLook.h"

#include <QApplication>

#include <gtest/gtest.h>

// Every test executable runs inside one QApplication on the offscreen platform, so screens can
// be created and driven without a display, in the look the program gives itself.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::InstallProgramLook(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
