#include "views/knifes/knife_action_menu.h"

#include "helpers/localization.h"
#include "utils/colors.h"
#include "views/knifes/knife_glyphs.h"
#include "widgets/theme.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// A pale veil over the screen behind the open menu.
class Scrim : public QWidget
{
public:
    Scrim(QWidget* parent, std::function<void()> onTap) : QWidget(parent), m_onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("knifeActionMenuScrim"));
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(255, 255, 255, 190));
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        event->accept();
        if (m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

void addShadow(QWidget* widget, int blur = 10)
{
    auto* shadow = new QGraphicsDropShadowEffect(widget);
    shadow->setBlurRadius(blur);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 70));
    widget->setGraphicsEffect(shadow);
}
} // namespace

QPushButton* createExtendedFab(char16_t icon, const QString& text, const QString& objectName, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setAccessibleName(text);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(theme::materialIcon(icon, Qt::white, 22));
    button->setIconSize(QSize(22, 22));
    button->setMinimumHeight(56);
    button->setFont(theme::font(15, 600));
    theme::styleButton(button, theme::ButtonKind::Fab);
    addShadow(button, 14);
    return button;
}

QList<KnifeActionMenu::Entry> KnifeActionMenu::editAndDelete(std::function<void()> onEdit,
                                                             std::function<void()> onDelete)
{
    return {
        {i18n(QStringLiteral("edit")), knifeglyph::edit, colors::blankColor, QStringLiteral("editAction"),
         std::move(onEdit), colors::editColor},
        {i18n(QStringLiteral("delete")), knifeglyph::deleteBin, colors::blankColor, QStringLiteral("deleteAction"),
         std::move(onDelete), colors::redColor},
    };
}

void KnifeActionMenu::placeInCorner()
{
    if (!parentWidget())
        return;
    adjustSize();
    // The menu keeps a margin of 6 around its buttons for their shadows.
    move(parentWidget()->width() - width() - 16 + 6, parentWidget()->height() - height() - 16 + 6);
    raise();
}

void KnifeActionMenu::keepInCorner()
{
    if (m_cornered || !parentWidget())
        return;
    m_cornered = true;
    parentWidget()->installEventFilter(this);
    connect(this, &KnifeActionMenu::resized, this, &KnifeActionMenu::placeInCorner);
    placeInCorner();
}

KnifeActionMenu::KnifeActionMenu(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("knifeActionMenu"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(12);

    m_panel = new QWidget(this);
    m_panelLayout = new QVBoxLayout(m_panel);
    m_panelLayout->setContentsMargins(0, 0, 0, 0);
    m_panelLayout->setSpacing(12);
    m_panel->hide();
    layout->addWidget(m_panel, 0, Qt::AlignRight);

    m_toggle = new QPushButton(this);
    m_toggle->setObjectName(QStringLiteral("knifeActionMenuButton"));
    m_toggle->setCursor(Qt::PointingHandCursor);
    m_toggle->setFixedSize(56, 56);
    m_toggle->setIconSize(QSize(26, 26));
    theme::styleButton(m_toggle, theme::ButtonKind::Fab);
    addShadow(m_toggle, 14);
    connect(m_toggle, &QPushButton::clicked, this, [this] { setOpen(!m_open); });
    layout->addWidget(m_toggle, 0, Qt::AlignRight);
    if (parent) {
        m_scrim = new Scrim(parent, [this] { setOpen(false); });
        parent->installEventFilter(this);
    }
    setOpen(false);
}

void KnifeActionMenu::setEntries(const QList<Entry>& entries)
{
    m_entries = entries;
    rebuild();
    setOpen(m_open);
}

QStringList KnifeActionMenu::entryLabels() const
{
    QStringList labels;
    for (const Entry& entry : m_entries)
        labels << entry.label;
    return labels;
}

QPushButton* KnifeActionMenu::entryButton(const QString& objectName) const
{
    return m_panel->findChild<QPushButton*>(objectName);
}

void KnifeActionMenu::rebuild()
{
    while (QLayoutItem* item = m_panelLayout->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    for (const Entry& entry : m_entries) {
        auto* row = new QWidget(m_panel);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 8, 0); // the small buttons centred under the large one
        rowLayout->setSpacing(12);
        rowLayout->addStretch(1);

        // The label is a button too: a tap on it does what the round button does.
        auto* label = new QPushButton(entry.label, row);
        label->setObjectName(entry.objectName + QStringLiteral("Label"));
        label->setFocusPolicy(Qt::NoFocus);
        label->setCursor(Qt::PointingHandCursor);
        label->setFont(theme::font(14, 500));
        theme::styleButton(label, theme::ButtonKind::Caption);
        addShadow(label, 6);
        rowLayout->addWidget(label);

        auto* button = new QPushButton(row);
        button->setObjectName(entry.objectName);
        button->setAccessibleName(entry.label);
        button->setCursor(Qt::PointingHandCursor);
        button->setFixedSize(40, 40);
        button->setIcon(theme::materialIcon(entry.icon, entry.iconColor, 22));
        button->setIconSize(QSize(22, 22));
        theme::styleButton(button, theme::ButtonKind::Round, entry.background);
        addShadow(button, 8);
        rowLayout->addWidget(button);

        const auto run = [this, action = entry.action] {
            setOpen(false);
            if (action)
                action();
        };
        connect(button, &QPushButton::clicked, this, run);
        connect(label, &QPushButton::clicked, this, run);
        m_panelLayout->addWidget(row);
    }
    adjustSize();
    emit resized();
}

bool KnifeActionMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        if (m_scrim)
            m_scrim->setGeometry(parentWidget()->rect());
        if (m_cornered)
            placeInCorner();
    }
    return QWidget::eventFilter(watched, event);
}

void KnifeActionMenu::setOpen(bool open)
{
    m_open = open;
    if (m_scrim) {
        m_scrim->setGeometry(parentWidget()->rect());
        m_scrim->setVisible(open);
        if (open) {
            m_scrim->raise();
            raise();
        }
    }
    m_panel->setVisible(open);
    m_toggle->setIcon(theme::materialIcon(open ? knifeglyph::close : knifeglyph::menu, Qt::white, 26));
    // Closed, the round button is named by what it offers.
    m_toggle->setAccessibleName(open ? i18n(QStringLiteral("cancel")) : entryLabels().join(QStringLiteral(" / ")));
    adjustSize();
    emit resized();
}
