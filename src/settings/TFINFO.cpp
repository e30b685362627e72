/*
 * Shows a fixed-size box of labels over a painted background. The constructor builds the labels
 * once, and each show started by the program refills them from the settings held by ctx_ through
 * FormShow. Mouse input takes two paths: the two link labels keep their own clicks and run
 * LSITOClick or LMAILClick, while a press the other labels ignore goes up to the dialog and closes
 * it.
 */
#include "settings/TFINFO.h"

#include "kit/SafeOpen.h"
#include "store/SettingsFiles.h"
#include "store/Context.h"
#include "store/Dates.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QShowEvent>
#include <QVBoxLayout>

#include <functional>

namespace settings {

namespace {

// Kept apart from the date so that FormShow rebuilds the whole line; appending to the label would
// repeat the date at each show.
const QString kReleasePrefix = QStringLiteral("ultimo aggiornamento: ");

// White, underlined text with the hand cursor that runs its action on a click; the click does not
// reach the window behind, which would close the box.
class LinkLabel final : public QLabel {
public:
    LinkLabel(const QString& text, QWidget* parent, std::function<void()> action)
        : QLabel(text, parent), action_(std::move(action))
    {
        setCursor(Qt::PointingHandCursor);
        QFont f = font();
        f.setUnderline(true);
        f.setPointSizeF(f.pointSizeF() * 1.1);
        setFont(f);
    }

protected:
    // Accepting the press also makes this label the mouse grabber, so the matching release arrives
    // here even when the pointer has moved off it.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        event->accept();
        // The position is relative to the label, so a release dragged outside its rectangle
        // cancels the click.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            action_();
    }

private:
    std::function<void()> action_;
};

// The scale multiplies the default font size: with a 10 point font, 3.0 gives a 30 point title.
// The parent owns the label.
QLabel* textLabel(const char* name, QWidget* parent, double scale, bool bold)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    QFont f = label->font();
    f.setPointSizeF(f.pointSizeF() * scale);
    f.setBold(bold);
    label->setFont(f);
    return label;
}

} // namespace

TFINFO::TFINFO(store::Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("FINFO"));
    setWindowTitle(QStringLiteral("INFORMAZIONI"));
    setFixedSize(560, 340);

    LTITOLO = textLabel("LTITOLO", this, 3.0, true);
    LTITOLO->setText(QStringLiteral("Quernaldo"));
    LLOGO = textLabel("LLOGO", this, 1.25, true);
    LLOGO->setWordWrap(true);
    LCONTATTI = textLabel("LCONTATTI", this, 1.0, false);
    LCONTATTI->setWordWrap(true);
    LVERSIONE = textLabel("LVERSIONE", this, 1.0, false);
    LVERSIONE->setText(kReleasePrefix);
    // The action captures the dialog, which owns the label as its child, so the label does not
    // outlive what it calls.
    LSITO = new LinkLabel(QStringLiteral("Sito"), this, [this] { LSITOClick(); });
    LSITO->setObjectName(QStringLiteral("LSITO"));
    LMAIL = new LinkLabel(QString(), this, [this] { LMAILClick(); });
    LMAIL->setObjectName(QStringLiteral("LMAIL"));

    // White on the dark picture.
    QPalette white = palette();
    // Only the text role changes in this copy of the dialog's palette; the other colours stay as
    // they were.
    white.setColor(QPalette::WindowText, Qt::white);
    for (QLabel* label : {LTITOLO, LLOGO, LCONTATTI, LVERSIONE, LSITO, LMAIL})
        label->setPalette(white);

    auto* links = new QHBoxLayout;
    links->addWidget(LSITO);
    links->addSpacing(24);
    links->addWidget(LMAIL);
    links->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 24, 32, 24);
    layout->addWidget(LTITOLO);
    layout->addWidget(LLOGO);
    layout->addSpacing(12);
    layout->addWidget(LCONTATTI);
    layout->addStretch();
    layout->addWidget(LVERSIONE);
    layout->addSpacing(8);
    layout->addLayout(links);
}

TFINFO::~TFINFO() = default;

// A spontaneous show comes from the window system, such as restoring a minimised window, and does
// not reload the texts.
void TFINFO::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFINFO::FormShow()
{
    const store::InstallationSettings& maker = ctx_.Installation;
    LLOGO->setText(maker.MakerLogoText);
    LCONTATTI->setText(maker.MakerContactLines.join(u'\n'));
    LMAIL->setText(maker.MakerSupportMail);
    // Without a date the first show leaves the bare prefix set by the constructor.
    if (const std::optional<double> release = ReadInstalledRelease(ctx_))
        LVERSIONE->setText(kReleasePrefix + store::FormatItalianDate(*release));
}

void TFINFO::FormClick()
{
    accept();
}

void TFINFO::LSITOClick()
{
    if (!ctx_.Installation.MakerWebSite.isEmpty())
        kit::OpenWebAddress(ctx_, ctx_.Installation.MakerWebSite);
}

// The address opened comes from SupportMailAddress, not from the label's text; when it is empty
// the click does nothing.
void TFINFO::LMAILClick()
{
    const QString address = SupportMailAddress(ctx_.Installation);
    if (!address.isEmpty())
        kit::OpenWebAddress(ctx_, address);
}

// The box closes on the press, not on the release; other buttons are accepted without effect.
void TFINFO::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() == Qt::LeftButton)
        FormClick();
}

void TFINFO::paintEvent(QPaintEvent* event)
{
    (void)event;
    // The picture: a glass of amber beer, darker towards the bottom, with a few rising bubbles.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient beer(0, 0, 0, height());
    beer.setColorAt(0.0, QColor(0xD9, 0x8E, 0x1F));
    beer.setColorAt(0.55, QColor(0x9C, 0x55, 0x10));
    beer.setColorAt(1.0, QColor(0x4A, 0x24, 0x08));
    painter.fillRect(rect(), beer);

    // Centres are fractions of the window and radii are pixels: at 560 by 340 the first bubble
    // lies at (459.2, 61.2) with radius 10.
    const struct {
        double x, y, r;
    } bubbles[] = {{0.82, 0.18, 10}, {0.88, 0.34, 6},  {0.76, 0.46, 8},  {0.91, 0.58, 4},
                   {0.84, 0.70, 7},  {0.70, 0.80, 5},  {0.93, 0.86, 9},  {0.64, 0.26, 4}};
    painter.setPen(Qt::NoPen);
    for (const auto& b : bubbles) {
        const QPointF centre(b.x * width(), b.y * height());
        // The gradient is placed in window coordinates, so each bubble needs its own; the white
        // fades from alpha 110 at the centre to 20 at the rim.
        QRadialGradient glow(centre, b.r);
        glow.setColorAt(0.0, QColor(255, 255, 255, 110));
        glow.setColorAt(1.0, QColor(255, 255, 255, 20));
        painter.setBrush(glow);
        painter.drawEllipse(centre, b.r, b.r);
    }
}

} // namespace settings
