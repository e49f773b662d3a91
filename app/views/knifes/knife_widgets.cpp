/*
 * Builds the small controls of the knife screens. createChoiceCombo makes an ArrowComboBox and
 * styles it through comboStyle; that combo box ignores the wheel and paints its own arrow and
 * muted prompt. ChoiceField stacks a muted label, that combo and a hidden red error label. Its
 * validate runs the stored check and switches both the error text and the combo's border style
 * together. Avatar keeps one picture and paints it cropped to a centred square and clipped to a
 * circle, or a person glyph on grey when it has none.
 */
#include "views/knifes/knife_widgets.h"

#include "router/navigator.h"
#include "router/page.h"
#include "utils/colors.h"
#include "widgets/app_bar.h"
#include "widgets/modal_layer.h"
#include "widgets/show_modal_dialog.h"
#include "widgets/theme.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QWheelEvent>
#include <QVBoxLayout>

#include <memory>

namespace {
// The styled box loses the platform's arrow: draw one.
class ArrowComboBox : public QComboBox
{
public:
    // StrongFocus takes focus by tab and click but not by the wheel, which fits the ignored wheel
    // events below.
    explicit ArrowComboBox(QWidget* parent) : QComboBox(parent) { setFocusPolicy(Qt::StrongFocus); }

protected:
    // Scrolling the form over a drop-down must not change the choice, even
    // over the one just chosen (it keeps the focus); the keys still do.
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }

    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        // An index of -1 means nothing is chosen; only then, and only with a placeholder set, is
        // the label swapped for the prompt.
        if (currentIndex() < 0 && !placeholderText().isEmpty()) {
            // The prompt reads as a hint, not as a choice made.
            option.palette.setBrush(QPalette::ButtonText, colors::mutedTextColor);
            option.palette.setBrush(QPalette::Text, colors::mutedTextColor);
            option.currentText = placeholderText();
        }
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
        painter.setFont(theme::iconFont(24));
        painter.setPen(isEnabled() ? colors::darkColor : colors::greyColor);
        // The glyph sits in a 28-pixel box that ends 8 pixels before the right edge, inside the
        // 36-pixel drop-down area that comboStyle reserves with no image; at width 200 the box
        // spans x 164 to 192.
        painter.drawText(QRect(width() - 36, 0, 28, height()), Qt::AlignCenter, QString(QChar(knifeglyph::expandMore)));
    }
};

// With error set, both the normal and the focused border are red; otherwise the border is grey and
// turns to the primary colour on focus.
QString comboStyle(bool error)
{
    // A list that drops below the box (not one laid over it around the current choice).
    return QStringLiteral("QComboBox { border: 1.5px solid %1; border-radius: 4px; padding: 4px 12px;"
                          " background: white; combobox-popup: 0; }"
                          "QComboBox:focus { border: 2px solid %2; }"
                          "QComboBox::drop-down { border: none; width: 36px; }"
                          "QComboBox::down-arrow { image: none; }"
                          "QComboBox QAbstractItemView { background: white; color: black;"
                          " selection-background-color: rgba(140, 72, 93, 0.16); selection-color: black; }"
                          "QComboBox QAbstractItemView::item { min-height: 36px; padding: 0 10px; }")
        .arg((error ? colors::redColor : colors::greyColor).name(),
             (error ? colors::redColor : colors::primaryColor).name());
}
} // namespace

// ---------------------------------------------------------------------------

QComboBox* createChoiceCombo(QWidget* parent)
{
    auto* combo = new ArrowComboBox(parent);
    // The width follows a minimum of 8 characters rather than the longest item.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(8);
    QPalette text = combo->palette();
    text.setColor(QPalette::ButtonText, colors::blackColor);
    text.setColor(QPalette::Text, colors::blackColor);
    text.setColor(QPalette::PlaceholderText, colors::mutedTextColor);
    combo->setPalette(text);
    combo->setStyleSheet(comboStyle(false));
    // With 400 pixels allowed and 40 counted per row, at most 10 items show before the list
    // scrolls.
    combo->view()->setMaximumHeight(ChoiceField::maxPopupHeight);
    combo->setMaxVisibleItems(ChoiceField::maxPopupHeight / 40);
    return combo;
}

ChoiceField::ChoiceField(const QString& label, const QString& objectName, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    m_label = new QLabel(label, this);
    m_label->setFont(theme::font(14, 500));
    QPalette quiet = m_label->palette();
    quiet.setColor(QPalette::WindowText, colors::mutedTextColor);
    m_label->setPalette(quiet);
    layout->addWidget(m_label);

    m_combo = createChoiceCombo(this);
    m_combo->setObjectName(objectName);
    m_combo->setAccessibleName(label);
    m_combo->setFont(theme::font(18));
    m_combo->setMinimumHeight(48);
    // The buddy link lets the label's shortcut move focus to the combo.
    m_label->setBuddy(m_combo);
    layout->addWidget(m_combo);

    m_error = new QLabel(this);
    // The error label's name derives from the combo's, e.g. "brand" gives "brandError", so both
    // can be found by name.
    m_error->setObjectName(objectName + QStringLiteral("Error"));
    m_error->setFont(theme::font(12));
    QPalette red = m_error->palette();
    red.setColor(QPalette::WindowText, colors::redColor);
    m_error->setPalette(red);
    m_error->setContentsMargins(12, 0, 12, 0);
    m_error->hide();
    layout->addWidget(m_error);
}

void ChoiceField::setLabel(const QString& label)
{
    m_label->setText(label);
    // The accessible name follows the visible label so the two change together.
    m_combo->setAccessibleName(label);
}

bool ChoiceField::validate()
{
    // Without a check set there is no message, so the field passes and any earlier error is
    // cleared.
    const std::optional<QString> message = m_check ? m_check() : std::nullopt;
    m_error->setText(message.value_or(QString()));
    m_error->setVisible(message.has_value());
    // The stylesheet is rebuilt on each run, so a passing run also restores the normal border.
    m_combo->setStyleSheet(comboStyle(message.has_value()));
    return !message;
}

bool ChoiceField::hasError() const
{
    // Reads the error label's own hidden flag, set by validate, so the answer holds even while the
    // whole field is not shown.
    return !m_error->isHidden();
}

// ---------------------------------------------------------------------------

Avatar::Avatar(int radius, QWidget* parent) : QWidget(parent), m_radius(radius)
{
    setFixedSize(2 * radius, 2 * radius);
}

void Avatar::setPicture(const QImage& picture)
{
    m_picture = picture;
    update();
}

void Avatar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(QRectF(rect()));
    // Without a picture: a grey disk with the person glyph drawn in the blank colour.
    if (m_picture.isNull()) {
        painter.fillPath(circle, colors::greyColor);
        painter.setFont(theme::iconFont(40));
        painter.setPen(colors::blankColor);
        painter.drawText(rect(), Qt::AlignCenter, QString(QChar(knifeglyph::person)));
        return;
    }
    painter.setClipPath(circle);
    // Takes the largest centred square: a 300 by 200 image gives side 200 and source square (50,
    // 0, 200, 200), which is scaled into the widget and clipped by the circle.
    const int side = std::min(m_picture.width(), m_picture.height());
    const QRect square((m_picture.width() - side) / 2, (m_picture.height() - side) / 2, side, side);
    painter.drawImage(QRectF(rect()), m_picture, square);
}
