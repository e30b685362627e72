#include "platform/ProgramLook.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QStyleOption>
#include <QWidget>

#include <algorithm>

namespace platform {

namespace {

// The application's own style, with the focus mark drawn whenever a control has the focus. The
// style draws it only while its option carries State_KeyboardFocusChange, which Qt sets only
// after a Tab typed in the window; here every focused control carries it.
class FocusShownStyle final : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        const Marked marked(option);
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        // A text area or list draws no focus mark of its own (a read-only log shows no caret
        // either): its frame takes the highlight the style gives a focused line edit.
        if (element == PE_Frame && (option->state & State_HasFocus) && qobject_cast<const QAbstractScrollArea*>(widget))
            drawFocusedFrame(option, painter);
    }
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const Marked marked(option);
        const NotDefaultWhileAnotherHasTheFocus notDefault(element, option, widget);
        QProxyStyle::drawControl(element, option, painter, widget);
        // The style marks a focused push button only with the outline it also gives the default
        // button: the one that takes Enter would look focused wherever the focus is.
        if (element == CE_PushButton && (option->state & State_HasFocus)) {
            QStyleOptionFocusRect focus;
            focus.QStyleOption::operator=(*option);
            focus.rect = subElementRect(SE_PushButtonFocusRect, option, widget);
            drawPrimitive(PE_FrameFocusRect, &focus, painter, widget);
        }
    }
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        const Marked marked(option);
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }

private:
    // The options a widget paints with are its own local objects: the flag is added while the
    // base style draws and taken away again afterwards.
    class Marked {
    public:
        explicit Marked(const QStyleOption* option)
            : option_(const_cast<QStyleOption*>(option)), saved_(option ? option->state : State_None)
        {
            if (option_ && (saved_ & State_HasFocus))
                option_->state |= State_KeyboardFocusChange;
        }
        ~Marked()
        {
            if (option_)
                option_->state = saved_;
        }
        Marked(const Marked&) = delete;
        Marked& operator=(const Marked&) = delete;

    private:
        QStyleOption* option_;
        State saved_;
    };

    // Enter presses the button that has the focus: while the focus is on another button of the
    // window ("Abbandona"), the default one (CONFERMA) is drawn as a plain button, not with the
    // outline that tells where Enter lands.
    class NotDefaultWhileAnotherHasTheFocus {
    public:
        NotDefaultWhileAnotherHasTheFocus(ControlElement element, const QStyleOption* option, const QWidget* widget)
        {
            auto* button = const_cast<QStyleOptionButton*>(qstyleoption_cast<const QStyleOptionButton*>(option));
            if (element != CE_PushButton || !button || !widget || !(button->features & QStyleOptionButton::DefaultButton))
                return;
            const auto* focused = qobject_cast<const QPushButton*>(QApplication::focusWidget());
            if (!focused || focused == widget || focused->window() != widget->window())
                return;
            option_ = button;
            option_->features &= ~QStyleOptionButton::DefaultButton;
        }
        ~NotDefaultWhileAnotherHasTheFocus()
        {
            if (option_)
                option_->features |= QStyleOptionButton::DefaultButton;
        }
        NotDefaultWhileAnotherHasTheFocus(const NotDefaultWhileAnotherHasTheFocus&) = delete;
        NotDefaultWhileAnotherHasTheFocus& operator=(const NotDefaultWhileAnotherHasTheFocus&) = delete;

    private:
        QStyleOptionButton* option_ = nullptr;
    };

    static void drawFocusedFrame(const QStyleOption* option, QPainter* painter)
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(option->palette.highlight().color(), 1));
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->setPen(QPen(option->palette.highlight().color().lighter(140), 1));
        painter->drawRect(option->rect.adjusted(1, 1, -2, -2));
        painter->restore();
    }
};

bool isDecoratedWindow(const QWidget* widget)
{
    if (!widget->isWindow())
        return false;
    const Qt::WindowType type = widget->windowType();
    return type == Qt::Window || type == Qt::Dialog;
}

// Fits every window to its caption when it is shown and when its caption changes (a screen sets
// its caption as it is shown, "MODIFICA " is put before it for a modification).
class CaptionFitter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::Show || type == QEvent::WindowTitleChange) {
            if (watched->isWidgetType()) {
                auto* widget = static_cast<QWidget*>(watched);
                if (isDecoratedWindow(widget))
                    FitCaption(widget);
            }
        }
        return false;
    }
};

} // namespace

int CaptionWidth(const QWidget* window)
{
    // Room for the icon and the buttons of a title bar.
    constexpr int titleBarButtons = 160;
    QFont title = window->font();
    title.setBold(true);
    int width = QFontMetrics(title).horizontalAdvance(window->windowTitle()) + titleBarButtons;
    if (const QScreen* screen = window->screen())
        width = std::min(width, screen->availableGeometry().width());
    return width;
}

void FitCaption(QWidget* window)
{
    if (window->windowTitle().isEmpty())
        return;
    const int width = CaptionWidth(window);
    if (window->width() >= width)
        return;
    // A window of fixed size (a message box) keeps it, only as wide as its caption needs.
    if (window->minimumWidth() == window->maximumWidth()) {
        window->setFixedWidth(width);
        return;
    }
    // Widened, with no minimum width of its own: a minimum set on the window would stop its layout
    // from widening it again for a longer line shown later ("Ricerca salvata in: ..." came out cut).
    window->resize(width, window->height());
}

void InstallProgramLook(QApplication& application)
{
    QApplication::setStyle(new FocusShownStyle);
    application.installEventFilter(new CaptionFitter(&application));
    // The default button's outline follows the focus (see above): it is drawn again whenever the
    // focus moves within a window. Only the widget reaching the focus is looked at: the one that
    // lost it may be in the middle of its destruction.
    QObject::connect(&application, &QApplication::focusChanged, &application, [](QWidget*, QWidget* now) {
        if (!now)
            return;
        for (QPushButton* button : now->window()->findChildren<QPushButton*>())
            if (button->isDefault())
                button->update();
    });
}

} // namespace platform
