/*
 * Holds the pieces the sign-in screens share, plus two widgets used on them. install wraps a page
 * in a ResponsiveView whose content carries the primary-coloured palette, and column wraps a
 * width-capped CentredColumn in a row. formScreen chains install, a top bar, a column and a
 * subtitle into a FormScreen, whose addBottomButton appends a stretch and a bottom strip.
 * AuthTopBar has no layout: relayout places the arrow, the trailing widget and the title by hand.
 */
#include "views/auth/auth_scaffold.h"

#include "helpers/localization.h"
#include "helpers/string_validators.h"
#include "router/navigator.h"
#include "router/page.h"
#include "utils/colors.h"
#include "widgets/form.h"
#include "widgets/text_custom.h"
#include "widgets/responsive_view.h"
#include "widgets/theme.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The title starts at 36 pixels, and relayout shrinks it one pixel at a time, stopping at 22 even
// when it still does not fit.
constexpr qreal kTitlePx = 36;
constexpr qreal kSmallestTitlePx = 22;
constexpr int kSide = 8;

QFont titleFont(qreal px)
{
    QFont font = theme::publicSans(px, 700);
    // relayout measures with this same font, so the width it tests matches the width drawn.
    font.setLetterSpacing(QFont::AbsoluteSpacing, -2);
    return font;
}

// The column keeps its children within maxWidth and centred in whatever room it gets.
class CentredColumn : public QWidget
{
public:
    CentredColumn(int maxWidth, QWidget* parent) : QWidget(parent), m_maxWidth(maxWidth) {}
    QSize sizeHint() const override
    {
        // Only the width of the layout's hint is capped. For example, a 700 by 300 hint becomes
        // 560 by 300 with maxWidth 560, and with no layout the hint is invalid.
        return layout() ? layout()->sizeHint().boundedTo(QSize(m_maxWidth, QWIDGETSIZE_MAX)) : QSize();
    }

private:
    int m_maxWidth;
};
} // namespace

namespace AuthScaffold {

QWidget* install(Page* page)
{
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("authContent"));
    auto* view = new ResponsiveView(content, page);
    QPalette palette = content->palette();
    palette.setColor(QPalette::Window, colors::primaryColor);
    // Children that set no palette of their own inherit these colours, so labels default to white
    // text.
    palette.setColor(QPalette::WindowText, colors::blankColor);
    content->setPalette(palette);
    outer->addWidget(view);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return content;
}

QLabel* subtitle(const QString& text, const QColor& color, int weight, bool doubleLineHeight, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setFont(theme::publicSans(16, weight));
    // The flag is stored on the label so setSubtitleText picks the same form on every later change
    // of text.
    label->setProperty("doubleLineHeight", doubleLineHeight);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    setSubtitleText(label, text);
    return label;
}

void setSubtitleText(QLabel* label, const QString& text)
{
    if (label->property("doubleLineHeight").toBool()) {
        label->setTextFormat(Qt::RichText);
        // The text is escaped because the label renders rich text here, so markup characters in a
        // translation show literally.
        label->setText(QStringLiteral("<p style=\"line-height:200%;\">%1</p>").arg(text.toHtmlEscaped()));
    } else {
        label->setTextFormat(Qt::PlainText);
        label->setText(text);
    }
}

QString surfaceButtonStyle(const QString& widgetClass, int radius, const QString& padding, bool outlined)
{
    // The theme's look for buttons on a coloured ground, in the shape each place of the sign-in screens needs.
    const QString border =
        outlined ? QStringLiteral("2px solid %1").arg(colors::blankColor.name()) : QStringLiteral("none");
    // The rule appended after the theme's sheet sets border, corners and padding for the same
    // selector, so its values win. For example, ("QPushButton", 18, "8px 12px") appends
    // "QPushButton { border: none; border-radius: 18px; padding: 8px 12px; }".
    return theme::buttonStyleSheet(theme::ButtonKind::OnColor, QColor(), widgetClass.toLatin1().constData()) +
           QStringLiteral("%1 { border: %2; border-radius: %3px; padding: %4; }")
               .arg(widgetClass, border, QString::number(radius), padding);
}

QColor errorColor()
{
    return colors::onPrimaryErrorColor;
}

QWidget* column(QWidget* parent, QVBoxLayout** layout, int maxWidth)
{
    auto* holder = new QWidget(parent);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    auto* inner = new CentredColumn(maxWidth, holder);
    // The inner widget expands but stops at maxWidth, and beyond that the row keeps it in the
    // middle of the spare width. Its 16-pixel side margins keep fields off the edges.
    inner->setMaximumWidth(maxWidth);
    inner->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    *layout = new QVBoxLayout(inner);
    (*layout)->setContentsMargins(16, 0, 16, 0);
    (*layout)->setSpacing(0);
    row->addWidget(inner);
    return holder;
}

FieldValidator emailRule()
{
    // nullopt marks a valid value. The message is translated at validation time, so it follows the
    // current language.
    return [](const QString& value) -> std::optional<QString> {
        if (StringValidators::isEmail(value))
            return std::nullopt;
        return i18n(QStringLiteral("invalidEmail"));
    };
}

QWidget* rulesPanel(const QList<std::pair<ObservableBool*, QString>>& rules, QWidget* parent, QList<TextCustom*>* lines)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("passwordRules"));
    // A plain QWidget paints a style-sheet background only with this attribute, and the id
    // selector keeps that background off the rule lines inside.
    panel->setAttribute(Qt::WA_StyledBackground, true);
    panel->setStyleSheet(
        QStringLiteral("#passwordRules { background: %1; border-radius: 12px; }").arg(colors::darkColor.name()));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(7);
    int index = 0;
    for (const auto& [flag, text] : rules) {
        auto* line = new TextCustom(flag, text, panel);
        line->setObjectName(QStringLiteral("ruleLine%1").arg(index++));
        column->addWidget(line);
        if (lines)
            lines->append(line);
    }
    return panel;
}

FormScreen formScreen(Page* page, const QColor& subtitleColor, int subtitleWeight, bool doubleLineHeight)
{
    FormScreen screen;
    screen.content = install(page);
    screen.layout = static_cast<QVBoxLayout*>(screen.content->layout());
    // The form belongs to the page rather than to the content, and the subtitle below starts with
    // empty text.
    screen.form = new Form(page);
    screen.topBar = new AuthTopBar(QString(), screen.content);
    screen.layout->addWidget(screen.topBar);
    screen.layout->addWidget(column(screen.content, &screen.column));
    screen.subtitle = subtitle(QString(), subtitleColor, subtitleWeight, doubleLineHeight, screen.content);
    screen.subtitle->setObjectName(QStringLiteral("authSubtitle"));
    screen.column->addSpacing(16);
    screen.column->addWidget(screen.subtitle);
    screen.column->addSpacing(16);
    return screen;
}

void FormScreen::addBottomButton(QWidget* button) const
{
    // The stretch pushes the strip to the bottom of the screen. Every call adds another stretch
    // and another strip.
    layout->addStretch(1);
    QVBoxLayout* bottom = nullptr;
    QWidget* strip = AuthScaffold::column(content, &bottom);
    // Snack bars stand above a screen's bottom bar; this strip counts as one, so
    // a message such as "Senha incorreta" never covers the button.
    strip->setObjectName(QStringLiteral("bottomNavigationBar"));
    bottom->setContentsMargins(16, 16, 16, 24);
    bottom->addWidget(button);
    layout->addWidget(strip);
}

} // namespace AuthScaffold

AuthTopBar::AuthTopBar(const QString& title, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("authTopBar"));
    setFixedHeight(barHeight);
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("authTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setTextFormat(Qt::PlainText);
    QPalette palette = m_title->palette();
    palette.setColor(QPalette::WindowText, colors::blankColor);
    m_title->setPalette(palette);
    m_title->setFont(titleFont(kTitlePx));

    m_back = new QToolButton(this);
    m_back->setObjectName(QStringLiteral("backButton"));
    m_back->setIcon(theme::materialIcon(theme::icon::arrowBack, colors::blankColor, 24));
    m_back->setIconSize(QSize(24, 24));
    m_back->setFixedSize(40, 40);
    m_back->setAutoRaise(true);
    m_back->setCursor(Qt::PointingHandCursor);
    m_back->setAccessibleName(tr("Back"));
    m_back->setToolTip(tr("Back"));
    m_back->setStyleSheet(AuthScaffold::surfaceButtonStyle(QStringLiteral("QToolButton"), 20, QStringLiteral("0")));
    m_back->hide();
    // Without a navigator above the bar, the click does nothing.
    connect(m_back, &QToolButton::clicked, this, [this] {
        if (auto* navigator = Navigator::of(this))
            navigator->pop();
    });
}

void AuthTopBar::setTitle(const QString& title)
{
    m_title->setText(title);
    relayout();
}

QString AuthTopBar::title() const
{
    return m_title->text();
}

void AuthTopBar::setTrailing(QWidget* widget)
{
    m_trailing = widget;
    // The bar takes ownership, and relayout rather than a layout places the widget.
    widget->setParent(this);
    widget->show();
    relayout();
}

void AuthTopBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    updateBack();
    // A page is shown before the history counts it; look again once it does.
    QTimer::singleShot(0, this, &AuthTopBar::updateBack);
}

void AuthTopBar::updateBack()
{
    auto* navigator = Navigator::of(this);
    m_back->setVisible(navigator && navigator->canPop());
    relayout();
}

void AuthTopBar::resizeEvent(QResizeEvent*)
{
    relayout();
}

void AuthTopBar::relayout()
{
    m_back->move(kSide, (height() - m_back->height()) / 2);
    // This is the room kept on each side: the 40-pixel arrow, its side gap and 8 more. A wider
    // trailing widget raises it, and keeping the same reserve on both sides keeps the title
    // centred.
    int reserve = 40 + kSide + 8;
    if (m_trailing) {
        const QSize hint = m_trailing->sizeHint();
        m_trailing->setGeometry(width() - kSide - hint.width(), (height() - hint.height()) / 2, hint.width(),
                                hint.height());
        reserve = qMax(reserve, hint.width() + kSide + 8);
    }
    // A bar narrower than both reserves gives the title zero width rather than a negative one.
    const int room = qMax(0, width() - 2 * reserve);
    // The title stays centred on the bar and shrinks rather than being cut.
    qreal px = kTitlePx;
    // For example, a 400-pixel bar with no trailing widget reserves 56 per side, leaving 288. A
    // trailing widget 120 wide raises the reserve to 136, leaving 128, and the title shrinks until
    // it fits that width or reaches 22 pixels.
    while (px > kSmallestTitlePx && QFontMetricsF(titleFont(px)).horizontalAdvance(m_title->text()) > room)
        px -= 1;
    m_title->setFont(titleFont(px));
    m_title->setGeometry(reserve, 0, room, height());
}

AuthBrowserWait::AuthBrowserWait(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("browserWait"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 12, 4, 0);
    row->setSpacing(12);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("browserWaitText"));
    m_text->setWordWrap(true);
    m_text->setFont(theme::font(15, 500));
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::WindowText, colors::blankColor);
    m_text->setPalette(palette);
    row->addWidget(m_text, 1);

    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(QStringLiteral("cancelBrowserButton"));
    m_cancel->setCursor(Qt::PointingHandCursor);
    m_cancel->setFont(theme::font(15, 600));
    m_cancel->setStyleSheet(
        AuthScaffold::surfaceButtonStyle(QStringLiteral("QPushButton"), 15, QStringLiteral("6px 18px"), true));
    row->addWidget(m_cancel, 0, Qt::AlignVCenter);
    connect(m_cancel, &QPushButton::clicked, this, &AuthBrowserWait::cancelRequested);

    // Only while the wait is in sight: a hidden widget's shortcut does not fire.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &AuthBrowserWait::cancelRequested);

    retranslate();
    // The panel starts hidden, and AuthPage's setLoading shows it while a Google sign-in is
    // pending.
    hide();
}

void AuthBrowserWait::retranslate()
{
    m_text->setText(i18n(QStringLiteral("continueInTheBrowserToSignIn")));
    m_cancel->setText(i18n(QStringLiteral("cancel")));
    m_cancel->setAccessibleName(m_cancel->text());
}
