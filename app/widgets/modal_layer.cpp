/*
 * Shows content widgets as modal bottom sheets or centred dialogs over a host widget and hands
 * back a result through a coroutine. showModal finds the host, creates a ModalLayer that reparents
 * the content into a scroll area inside a panel, and awaits result(). That await resumes when
 * close(), or the destructor, completes the shared Completion. The layer dims the host, paints a
 * rounded white surface behind the panel, and re-fits the panel to the content's height-for-width
 * on every resize. A click outside the surface or Escape closes a dismissible layer with an empty
 * value.
 */
#include "widgets/modal_layer.h"

#include "helpers/completion.h"
#include "utils/colors.h"
#include "widgets/theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr int kSheetMaxWidth = 640;
constexpr int kDialogMaxWidth = 560;
constexpr int kSheetRadius = 16;
constexpr int kDialogRadius = 20;
// The surface reaches this far above a sheet's panel, and the handle is painted 9 pixels into it.
constexpr int kHandleArea = 22; // room above a sheet's content for its drag handle
} // namespace

ModalLayer::ModalLayer(QWidget* host, QWidget* content, Placement placement, bool dismissible)
    : OverlayLayer(host), m_content(content), m_placement(placement), m_dismissible(dismissible),
      m_completion(std::make_shared<Completion>())
{
    setObjectName(placement == Placement::BottomSheet ? QStringLiteral("bottomSheet") : QStringLiteral("dialog"));
    // Strong focus lets the layer itself receive Escape when the content cannot hold focus.
    setFocusPolicy(Qt::StrongFocus);
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("modalPanel"));
    // Whatever the content paints as its window colour matches the surface, whatever screen lies beneath.
    QPalette surface = m_panel->palette();
    surface.setColor(QPalette::Window, colors::blankColor);
    m_panel->setPalette(surface);
    auto* panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(m_panel);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // A resizable widget with no horizontal bar keeps the content at the panel's width, scrolling
    // only vertically.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    content->setParent(m_scroll);
    content->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setWidget(content);
    // The scroll area paints its widget white and square; the layer paints the rounded surface instead.
    content->setAutoFillBackground(false);
    panelLayout->addWidget(m_scroll);
    // If the layer has no usable width yet, layoutPanel returns early and a later resizeEvent lays
    // the panel out.
    layoutPanel();
}

ModalLayer::~ModalLayer()
{
    // Whoever awaits must resume even when the screen beneath went away.
    m_completion->complete({});
}

void ModalLayer::close(std::any value)
{
    // The value is delivered before hiding. deleteLater keeps the layer alive until the event loop
    // runs, so a close called from a button on the content does not destroy that button mid-call.
    m_completion->complete(std::move(value));
    hide();
    deleteLater();
}

QCoro::Task<std::any> ModalLayer::result()
{
    // Copying the pointer into the coroutine frame keeps the Completion alive even if the layer is
    // deleted before the wait resumes.
    auto completion = m_completion;
    co_return co_await completion->wait();
}

ModalLayer* ModalLayer::of(const QWidget* inside)
{
    // Walks up the parent chain, so any widget nested inside the content finds its layer.
    for (auto* w = const_cast<QWidget*>(inside); w; w = w->parentWidget()) {
        if (auto* modal = qobject_cast<ModalLayer*>(w))
            return modal;
    }
    return nullptr;
}

QList<ModalLayer*> ModalLayer::openOver(const QWidget* context)
{
    QList<ModalLayer*> open;
    if (QWidget* host = hostFor(context)) {
        // Only visible direct children of the host are listed, so a layer already hidden by
        // close() but not yet deleted is left out.
        for (auto* modal : host->findChildren<ModalLayer*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (modal->isVisible())
                open << modal;
        }
    }
    return open;
}

void ModalLayer::layoutPanel()
{
    // In a 1000-wide host, a sheet is 640 wide at x 180 and a dialog is 560 wide at x 220. In a
    // 400-wide host, the sheet takes all 400 and the dialog 352.
    const int maxWidth = m_placement == Placement::BottomSheet ? kSheetMaxWidth : kDialogMaxWidth;
    const int margin = m_placement == Placement::BottomSheet ? 0 : 24;
    const int w = qMin(width() - 2 * margin, maxWidth);
    if (w <= 0)
        return;
    const int contentHeight =
        m_content->hasHeightForWidth() ? m_content->heightForWidth(w) : m_content->sizeHint().height();
    const int top = m_placement == Placement::BottomSheet ? kHandleArea : 0;
    // A sheet gets at most nine tenths of the host height minus the handle band, and a dialog the
    // height minus 48. In an 800-high host these are 698 and 752; taller content scrolls.
    const int maxHeight = m_placement == Placement::BottomSheet ? height() * 9 / 10 - top : height() - 2 * margin;
    const int h = qMin(contentHeight, maxHeight);
    const int x = (width() - w) / 2;
    // A sheet sits on the bottom edge, while a dialog is centred.
    const int y = m_placement == Placement::BottomSheet ? height() - h : (height() - h) / 2;
    m_panel->setGeometry(x, y, w, h);
    // For a sheet the surface includes the handle band above the panel; for a dialog it equals the
    // panel. paintEvent fills this rect and mousePressEvent treats it as inside.
    m_surface = QRect(x, y - top, w, h + top);
    if (m_placement == Placement::Dialog) {
        // Children paint square; clip them to the dialog's rounded surface.
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(0, 0, w, h), kDialogRadius, kDialogRadius);
        m_panel->setMask(QRegion(rounded.toFillPolygon().toPolygon()));
    }
}

void ModalLayer::resizeEvent(QResizeEvent*)
{
    layoutPanel();
}

void ModalLayer::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The scrim dims the whole layer, including the area under the surface, which is then painted
    // over.
    p.fillRect(rect(), QColor(0, 0, 0, 0x8A));
    const QRectF surface = m_surface;
    QPainterPath path;
    if (m_placement == Placement::BottomSheet) {
        // The path extends one radius below the surface and is clipped back to it, so only the top
        // corners come out rounded.
        path.addRoundedRect(surface.adjusted(0, 0, 0, kSheetRadius), kSheetRadius, kSheetRadius);
        p.save();
        p.setClipRect(surface);
        p.fillPath(path, colors::blankColor);
        p.restore();
        // The handle is a 32-by-4 bar, centred and 9 pixels below the surface top.
        const QRectF handle(surface.center().x() - 16, surface.top() + 9, 32, 4);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x79, 0x74, 0x7E, 0x66));
        p.drawRoundedRect(handle, 2, 2);
    } else {
        path.addRoundedRect(surface, kDialogRadius, kDialogRadius);
        p.fillPath(path, colors::blankColor);
    }
}

void ModalLayer::mousePressEvent(QMouseEvent* event)
{
    // Clicks on the scrim are accepted even when the layer is not dismissible, so they never reach
    // the widgets beneath.
    if (!m_surface.contains(event->position().toPoint()) && m_dismissible)
        close({});
    event->accept();
}

void ModalLayer::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && m_dismissible)
        close({});
    // Every key is accepted here, so none passes on to the screen below.
    event->accept();
}

namespace {
QCoro::Task<std::any> showModal(QWidget* context, QWidget* content, ModalLayer::Placement placement, bool dismissible)
{
    QWidget* host = OverlayLayer::hostFor(context);
    // With no host, nothing else owns the content, so it is deleted and the caller receives an
    // empty std::any.
    if (!host) {
        delete content;
        co_return std::any{};
    }
    auto* modal = new ModalLayer(host, content, placement, dismissible);
    modal->show();
    modal->raise();
    // Focus goes to the content if it accepts it; otherwise the layer takes it so that Escape
    // still works.
    content->setFocus();
    if (!content->hasFocus())
        modal->setFocus();
    // The awaited value is whatever close() was given, and it is empty for dismissals and for a
    // layer destroyed without close().
    co_return co_await modal->result();
}
} // namespace

QCoro::Task<std::any> showModalBottomSheet(QWidget* context, QWidget* content, bool dismissible)
{
    return showModal(context, content, ModalLayer::Placement::BottomSheet, dismissible);
}

QCoro::Task<std::any> showDialog(QWidget* context, QWidget* content, bool dismissible)
{
    return showModal(context, content, ModalLayer::Placement::Dialog, dismissible);
}

void closeModal(const QWidget* inside, std::any value)
{
    // This does nothing when the widget is not inside a modal.
    if (ModalLayer* modal = ModalLayer::of(inside))
        modal->close(std::move(value));
}

QCoro::Task<std::any> showAlertDialog(QWidget* context, QString title, QString message, QList<DialogAction> actions,
                                      bool dismissible)
{
    // Builds the alert's content, skipping the title or message when either is empty, and ends it
    // with a right-aligned row of buttons.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("alertDialog"));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(16);
    if (!title.isEmpty()) {
        auto* titleLabel = new QLabel(title, content);
        titleLabel->setObjectName(QStringLiteral("alertDialogTitle"));
        titleLabel->setWordWrap(true);
        QFont f = titleLabel->font();
        f.setPixelSize(22);
        titleLabel->setFont(f);
        layout->addWidget(titleLabel);
    }
    if (!message.isEmpty()) {
        auto* messageLabel = new QLabel(message, content);
        messageLabel->setObjectName(QStringLiteral("alertDialogMessage"));
        messageLabel->setWordWrap(true);
        messageLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
        QFont f = messageLabel->font();
        f.setPixelSize(14);
        messageLabel->setFont(f);
        layout->addWidget(messageLabel);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (const DialogAction& action : actions) {
        auto* button = new QPushButton(action.label, content);
        button->setObjectName(action.objectName);
        button->setFlat(true);
        button->setFont(theme::font(14, action.emphasized ? 700 : 500));
        theme::styleButton(button, theme::ButtonKind::Text);
        // Each button closes the modal with a copy of its action's value. The content is the
        // connection context, so the connection ends with the content.
        QObject::connect(button, &QPushButton::clicked, content,
                         [content, value = action.value] { closeModal(content, value); });
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    // With no actions, only dismissal, when allowed, or destruction of the layer ends the dialog.
    co_return co_await showDialog(context, content, dismissible);
}
