/*
 * Implements the shared field base: the constructor stacks a painted box over a hidden error
 * label, and a subclass then attaches one editor, either a QLineEdit or a QPlainTextEdit. User
 * edits pass through format(): a line edit runs it through a FormatterValidator before the text
 * lands, while a plain text edit is rewritten afterwards. syncValue keeps m_value in step with the
 * editor and emits textChanged. stateChanged drives the label animation and refresh whenever
 * focus, text or error change, and only validate() sets the error.
 */
#include "widgets/labeled_field.h"

#include "widgets/formatter_validator.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

LabeledField::LabeledField(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_box = new QWidget(this);
    m_box->setObjectName(QStringLiteral("box"));
    // The box has no paint code of its own. This filter routes its paint events to paintBox and
    // turns a click on it into editor focus.
    m_box->installEventFilter(this);
    layout->addWidget(m_box);

    m_errorLabel = new QLabel(this);
    m_errorLabel->setObjectName(QStringLiteral("errorText"));
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setTextFormat(Qt::PlainText);
    m_errorLabel->hide();
    layout->addWidget(m_errorLabel);

    m_labelAnimation = new QVariantAnimation(this);
    m_labelAnimation->setDuration(150);
    m_labelAnimation->setEasingCurve(QEasingCurve::OutCubic);
    // Each animation step stores the progress and repaints the box, which reads that progress in
    // paintBox.
    connect(m_labelAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_labelProgress = value.toReal();
        m_box->update();
    });

    // The fixed vertical policy means the height comes only from the box and the error label.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

LabeledField::~LabeledField()
{
    // The children outlive this part of the object while QWidget deletes them.
    m_labelAnimation->disconnect(this);
    // Detaching the filters and connections keeps events and signals from reaching this object
    // while its children are torn down. Clearing the validator stops calls into format() through a
    // lambda that captures this.
    if (m_editor) {
        m_editor->removeEventFilter(this);
        m_editor->disconnect(this);
        if (m_line)
            m_line->setValidator(nullptr);
        if (m_plain)
            m_plain->viewport()->removeEventFilter(this);
    }
}

void LabeledField::attachEditor(QLineEdit* edit)
{
    m_line = edit;
    m_editor = edit;
    setFocusProxy(edit);
    edit->installEventFilter(this);
    edit->setAccessibleName(m_label);
    // The validator belongs to the edit and calls format() before each change lands, so the edit's
    // signals already carry formatted text.
    edit->setValidator(
        new FormatterValidator([this](const TextEditingValue& proposed) { return format(proposed); }, edit));
    connect(edit, &QLineEdit::textEdited, this, [this](const QString& text) {
        // This is compared before syncValue overwrites m_value, so onChanged runs only when the
        // edit altered the stored text.
        const bool changed = text != m_value.text;
        syncValue();
        if (changed && m_onChanged)
            m_onChanged(text);
    });
    // This also catches programmatic changes. syncValue emits only when the text differs from
    // m_value, so a repeated call for the same text adds no signal.
    connect(edit, &QLineEdit::textChanged, this, &LabeledField::syncValue);
    connect(edit, &QLineEdit::cursorPositionChanged, this, &LabeledField::syncCursor);
    m_value = currentValue();
    // Seeds m_value from the editor's current contents and settles the label state once the editor
    // is in place.
    stateChanged();
}

void LabeledField::attachEditor(QPlainTextEdit* edit)
{
    m_plain = edit;
    m_editor = edit;
    setFocusProxy(edit);
    edit->installEventFilter(this);
    // The viewport is filtered too, because a plain text edit's mouse and paint events go to its
    // viewport.
    edit->viewport()->installEventFilter(this);
    edit->setAccessibleName(m_label);
    connect(edit, &QPlainTextEdit::textChanged, this, &LabeledField::plainTextChanged);
    // Cursor moves made by the rewrite in plainTextChanged are ignored while m_rewriting is set.
    connect(edit, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        if (!m_rewriting)
            syncCursor();
    });
    m_value = currentValue();
    stateChanged();
}

void LabeledField::applyKeyboardType(KeyboardType type)
{
    Qt::InputMethodHints hints = Qt::ImhNone;
    switch (type) {
    case KeyboardType::Text:
    case KeyboardType::Multiline:
        break;
    case KeyboardType::Number:
        hints = Qt::ImhFormattedNumbersOnly;
        break;
    case KeyboardType::Phone:
        hints = Qt::ImhDialableCharactersOnly;
        break;
    case KeyboardType::Email:
        hints = Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase;
        break;
    case KeyboardType::Url:
        hints = Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase;
        break;
    case KeyboardType::Password:
        hints = Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase;
        break;
    case KeyboardType::Datetime:
        hints = Qt::ImhDate | Qt::ImhTime;
        break;
    }
    // Called before attachEditor, the hints are dropped.
    if (m_editor)
        m_editor->setInputMethodHints(hints);
}

QString LabeledField::text() const
{
    return m_value.text;
}

void LabeledField::setText(const QString& text)
{
    // The flag makes format() pass the text through untouched and keeps plainTextChanged from
    // calling onChanged.
    m_programmatic = true;
    if (m_line)
        m_line->setText(text);
    else if (m_plain)
        m_plain->setPlainText(text);
    m_programmatic = false;
    syncValue();
}

void LabeledField::setLabel(const QString& label)
{
    m_label = label;
    if (m_editor)
        m_editor->setAccessibleName(label);
    m_box->update();
}

bool LabeledField::validate()
{
    // A field without a validator always passes and clears any earlier error.
    m_error = m_validator ? m_validator(text()) : std::nullopt;
    stateChanged();
    return !m_error;
}

bool LabeledField::isLabelFloating() const
{
    return m_focused || !text().isEmpty();
}

TextEditingValue LabeledField::currentValue() const
{
    if (m_line)
        return {m_line->text(), m_line->cursorPosition()};
    if (m_plain)
        return {m_plain->toPlainText(), m_plain->textCursor().position()};
    return {};
}

TextEditingValue LabeledField::format(const TextEditingValue& proposed)
{
    // Programmatic sets, and fields without formatters, pass proposed values straight through.
    if (m_programmatic || m_formatters.isEmpty())
        return proposed;
    // The line edit asks again for the value we just handed it: let it land unchanged.
    if (m_pending && *m_pending == proposed) {
        m_pending.reset();
        return proposed;
    }
    TextEditingValue shown = proposed;
    for (const auto& formatter : std::as_const(m_formatters))
        shown = formatter->formatEditUpdate(m_value, shown);
    // A cursor returned past the end is pulled back; for example, 7 for "12345" becomes 5.
    shown.cursor = std::clamp(shown.cursor, 0, static_cast<int>(shown.text.size()));
    // Remembered so the validator's next pass over this same value lets it land instead of
    // formatting it again.
    if (shown != proposed)
        m_pending = shown;
    return shown;
}

void LabeledField::syncValue()
{
    // Any landed change ends a pending hand-off.
    m_pending.reset();
    const TextEditingValue now = currentValue();
    const bool changed = now.text != m_value.text;
    m_value = now;
    if (changed) {
        emit textChanged(now.text);
        stateChanged();
    }
}

void LabeledField::syncCursor()
{
    // A plain text edit moves its cursor before it reports the new text: only a move within the same text counts.
    const TextEditingValue now = currentValue();
    if (now.text == m_value.text)
        m_value.cursor = now.cursor;
}

void LabeledField::plainTextChanged()
{
    // The rewrite below fires textChanged again, and this flag stops that re-entry.
    if (m_rewriting)
        return;
    const TextEditingValue proposed = currentValue();
    const TextEditingValue shown = format(proposed);
    // Here the formatted text is written directly, so no second pass will come to consume
    // m_pending.
    m_pending.reset();
    if (shown != proposed) {
        m_rewriting = true;
        // Replaces the whole document in one cursor edit, then puts the cursor at the formatted
        // position.
        QTextCursor all(m_plain->document());
        all.select(QTextCursor::Document);
        all.insertText(shown.text);
        QTextCursor cursor = m_plain->textCursor();
        cursor.setPosition(shown.cursor);
        m_plain->setTextCursor(cursor);
        m_rewriting = false;
    }
    // Measured against m_value before syncValue updates it, so a rewrite that restores the old
    // text calls nothing.
    const bool edited = !m_programmatic && shown.text != m_value.text;
    syncValue();
    if (edited && m_onChanged)
        m_onChanged(shown.text);
}

void LabeledField::stateChanged()
{
    // A hidden field jumps straight to the target. A visible field starts an animation only when
    // its resting value, or a running animation's end value, differs from the target, so repeated
    // calls do not restart it. Focusing out mid-float, for example, retargets from the current
    // progress down to 0.
    const qreal target = isLabelFloating() ? 1.0 : 0.0;
    if (!isVisible()) {
        m_labelAnimation->stop();
        m_labelProgress = target;
    } else if (m_labelAnimation->state() != QAbstractAnimation::Running
                   ? m_labelProgress != target
                   : m_labelAnimation->endValue().toReal() != target) {
        m_labelAnimation->stop();
        m_labelAnimation->setStartValue(m_labelProgress);
        m_labelAnimation->setEndValue(target);
        m_labelAnimation->start();
    }
    refresh();
}

void LabeledField::refresh()
{
    // An empty error string hides the label even though hasError stays true.
    const QString message = errorText();
    m_errorLabel->setText(message);
    m_errorLabel->setVisible(!message.isEmpty());
    m_box->update();
}

bool LabeledField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_box) {
        if (event->type() == QEvent::Paint) {
            QPainter painter(m_box);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::TextAntialiasing);
            paintBox(painter);
            return true;
        }
        // A click on the box focuses an enabled editor, and the event still goes on to the base
        // filter.
        if (event->type() == QEvent::MouseButtonPress && m_editor && m_editor->isEnabled())
            m_editor->setFocus(Qt::MouseFocusReason);
    } else if (watched == m_editor && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // A context menu borrows the focus for a moment; the field keeps its look meanwhile.
        const auto* focus = static_cast<QFocusEvent*>(event);
        const bool focused = event->type() == QEvent::FocusIn || focus->reason() == Qt::PopupFocusReason;
        if (focused != m_focused) {
            m_focused = focused;
            emit focusChanged(focused);
            stateChanged();
        }
    }
    // The base result is returned, so focus and mouse events still reach their targets.
    return QWidget::eventFilter(watched, event);
}
