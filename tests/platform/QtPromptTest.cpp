#include "platform/ProgramLook.h"
#include "platform/QtPrompt.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

// A message box is as wide as its caption needs beside the title bar's buttons (a "PEC INVIATA" box
// showed its caption cut to "..."), a text wider than the caption is not cut to the caption's width,
// and a long text still widens the box as before.
TEST(QtPrompt, AMessageBoxIsWideEnoughForItsCaption)
{
    struct Case {
        QString caption;
        QString text;
    };
    const QString longCaption = QStringLiteral("Quernaldo - comunicazione dell'ufficio");
    const Case cases[] = {
        {longCaption, QStringLiteral("PEC INVIATA")},
        {QStringLiteral("Quernaldo"), QStringLiteral("NON SONO STATI INDICATI I PERCORSI DELLE APPLICAZIONI")},
        {longCaption, QString(300, u'W')},
    };
    for (const Case& c : cases) {
        platform::QtPrompt prompt(c.caption);
        int width = 0;
        int needed = 0;
        int textWidth = 0;
        int textShown = 0;
        int textNeeded = 0;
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
            if (const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
                textShown = label->width();
                textNeeded = label->minimumSizeHint().width();
            }
            box->accept();
        });
        closer.start();
        prompt.showMessage(c.text);
        // At least the caption in the title bar's bold font, with room beside it for the buttons.
        QFont bold = QApplication::font();
        bold.setBold(true);
        EXPECT_GE(needed, QFontMetrics(bold).horizontalAdvance(c.caption) + 100);
        EXPECT_GE(width, needed) << c.text.toStdString();
        if (c.text.size() > 100) {
            EXPECT_GT(width, std::min(textWidth, needed)) << "a long text keeps its own width";
        } else {
            EXPECT_GT(textNeeded, 0);
            EXPECT_GE(textShown, textNeeded) << "the text is shown whole: " << c.text.toStdString();
        }
    }
}
