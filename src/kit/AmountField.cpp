#include "kit/AmountField.h"

#include "kit/EntryKit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace kit {

namespace {

constexpr int kMaxLength = 30;

// The keys an amount takes; owned by its field.
class AmountKeys final : public QObject {
public:
    explicit AmountKeys(QLineEdit* field) : QObject(field), field_(field) { field->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != field_ || event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Keys that type nothing (Backspace, arrows, Tab, Enter, shortcuts) are left to the field.
        if (text.isEmpty() || text.front() < u' ' || key->key() == Qt::Key_Backspace
            || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        const QChar c = text.front();
        if (c >= u'0' && c <= u'9')
            return false;
        if (c == u'-' && field_->text().isEmpty())
            return false;
        if ((c == u',' || c == u'.') && !field_->text().contains(u',')) {
            field_->insert(QStringLiteral(",")); // an edit like any other: regrouped
            return true;
        }
        QApplication::beep();
        return true;
    }

private:
    QLineEdit* field_;
};

} // namespace

void MakeAmountField(QLineEdit* field)
{
    field->setMaxLength(kMaxLength);
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    new AmountKeys(field);
    GroupThousandsWhileTyping(field);
    MoveFocusOnEnter(field);
}

} // namespace kit
