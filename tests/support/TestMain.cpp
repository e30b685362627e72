#include <QApplication>

#include <gtest/gtest.h>

// Every test executable runs inside one QApplication on the offscreen platform, so screens can
// be created and driven without a display.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
