#include "platform/ProgramLook.h"
#include "platform/QtPrompt.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

// A message box with a short text is as wide as its caption needs beside the title bar's buttons
// (a "PEC INVIATA" box showed its caption cut to "..."), and a long text still widens it as before.
TEST(QtPrompt, AMessageBoxIsWideEnoughForItsCaption)
{
    const QString caption = QStringLiteral("Quernaldo - comunicazione dell'ufficio");
    platform::QtPrompt prompt(caption);
    for (const QString& text : {QStringLiteral("PEC INVIATA"), QString(300, u'W')}) {
        int width = 0;
        int needed = 0;
        int textWidth = 0;
        int looks = 0;
        QTimer closer;
        closer.setInterval(20);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // Measured once the box has settled: it sizes itself again after it is shown.
            if (!box || !box->isVisible() || ++looks < 5)
                return;
            closer.stop();
            width = box->width();
            needed = platform::CaptionWidth(box);
            textWidth = box->fontMetrics().horizontalAdvance(QString(100, u'W'));
            box->accept();
        });
        closer.start();
        prompt.showMessage(text);
        // At least the caption in the title bar's bold font, with room beside it for the buttons.
        QFont bold = QApplication::font();
        bold.setBold(true);
        EXPECT_GE(needed, QFontMetrics(bold).horizontalAdvance(caption) + 100);
        EXPECT_GE(width, needed) << text.toStdString();
        if (text.size() > 100)
            EXPECT_GT(width, std::min(textWidth, needed)) << "a long text keeps its own width";
    }
}
