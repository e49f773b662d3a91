#include "widgets/show_modal_dialog.h"

#include "utils/colors.h"
#include "widgets/theme.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>
#include <QVBoxLayout>

namespace {
constexpr int kMargin = 24;
constexpr int kButtonGap = 16;
constexpr int kButtonHeight = 50;
constexpr int kLargestPx = 18;
constexpr int kSmallestPx = 12;
constexpr int kTitleLines = 2;
constexpr int kMessageLines = 8;

QFont spaced(int px, int weight)
{
    QFont font = theme::font(px, weight);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    return font;
}

// The lines a text takes at a width, each as [start, length).
QList<std::pair<int, int>> wrappedLines(const QString& text, const QFont& font, qreal width)
{
    QString laid = text;
    laid.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(laid, font);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QList<std::pair<int, int>> lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines.append({line.textStart(), line.textLength()});
    }
    layout.endLayout();
    return lines;
}

// Sets the largest size from 18 down to 12 at which the text fits in maxLines;
// at 12 the text is cut after maxLines with an ellipsis.
void fitText(QLabel* label, const QString& text, int width, int maxLines, int weight)
{
    for (int px = kLargestPx; px >= kSmallestPx; --px) {
        const QFont font = spaced(px, weight);
        if (px == kSmallestPx || wrappedLines(text, font, width).size() <= maxLines) {
            const auto lines = wrappedLines(text, font, width);
            QString shown = text;
            if (lines.size() > maxLines) {
                QStringList kept;
                for (int i = 0; i < maxLines - 1; ++i)
                    kept.append(text.mid(lines[i].first, lines[i].second).trimmed());
                const QString rest = text.mid(lines[maxLines - 1].first).simplified();
                kept.append(QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width));
                shown = kept.join(u'\n');
            }
            label->setFont(font);
            label->setText(shown);
            return;
        }
    }
}

} // namespace

ShowModalDialog::ShowModalDialog(const QString& title, const QString& message, const QString& confirmText,
                                 const QString& cancelText, std::function<void()> onConfirm,
                                 std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent), m_titleText(title), m_messageText(message)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("scroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(m_scroll);

    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("content"));
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    column->setSpacing(0);

    const auto makeLabel = [this](const QString& name) {
        auto* label = new QLabel(m_content);
        label->setObjectName(name);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, colors::blackColor);
        label->setPalette(palette);
        return label;
    };
    m_title = makeLabel(QStringLiteral("title"));
    m_message = makeLabel(QStringLiteral("message"));
    column->addWidget(m_title);
    column->addSpacing(16);
    column->addWidget(m_message);
    column->addSpacing(kMargin);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(kButtonGap);
    const auto makeButton = [this](const QString& name, const QString& text) {
        auto* button = new QPushButton(text, m_content);
        button->setObjectName(name);
        button->setAccessibleName(text);
        button->setFont(spaced(18, 700));
        button->setMinimumHeight(kButtonHeight);
        // Equal widths whatever the texts: both ignore their natural width and share the row.
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        return button;
    };
    m_cancel = makeButton(QStringLiteral("cancelButton"), cancelText);
    theme::styleButton(m_cancel, theme::ButtonKind::Secondary);
    m_confirm = makeButton(QStringLiteral("confirmButton"), confirmText);
    theme::styleButton(m_confirm, theme::ButtonKind::Primary);
    buttons->addWidget(m_cancel, 1);
    buttons->addWidget(m_confirm, 1);
    column->addLayout(buttons);
    column->addStretch(1);

    m_scroll->setWidget(m_content);

    // A callback may close the sheet and delete this widget before the signal goes out.
    connect(m_cancel, &QPushButton::clicked, this, [this, onCancel = std::move(onCancel)] {
        const QPointer<ShowModalDialog> self(this);
        if (onCancel)
            onCancel();
        if (self)
            emit cancelled();
    });
    connect(m_confirm, &QPushButton::clicked, this, [this, onConfirm = std::move(onConfirm)] {
        const QPointer<ShowModalDialog> self(this);
        if (onConfirm)
            onConfirm();
        if (self)
            emit confirmed();
    });

    fitTexts();
}

void ShowModalDialog::fitTexts()
{
    const QScrollBar* bar = m_scroll->verticalScrollBar();
    const int room = width() - (bar->isVisible() ? bar->width() : 0);
    const int width = std::max(room - 2 * kMargin, 40);
    if (width == m_fittedWidth)
        return;
    m_fittedWidth = width;
    fitText(m_title, m_titleText, width, kTitleLines, 700);
    fitText(m_message, m_messageText, width, kMessageLines, 400);
}

QSize ShowModalDialog::sizeHint() const
{
    const int width = 480;
    return QSize(width, heightForWidth(width));
}

int ShowModalDialog::heightForWidth(int width) const
{
    return m_content->layout()->hasHeightForWidth() ? m_content->layout()->totalHeightForWidth(width)
                                                    : m_content->sizeHint().height();
}

void ShowModalDialog::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitTexts();
}

void ShowModalDialog::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    fitTexts();
}
