#pragma once

#include "widgets/overlay_layer.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <any>
#include <memory>

class Completion;
class QScrollArea;

// A modal surface over the application: a dimmed barrier with a sheet rising
// from the bottom or a dialog in the centre. Awaiting it gives the value it
// was closed with (empty when dismissed by a tap beside it or Escape).
class ModalLayer : public OverlayLayer
{
    Q_OBJECT
public:
    enum class Placement { BottomSheet, Dialog };

    ModalLayer(QWidget* host, QWidget* content, Placement placement, bool dismissible);
    ~ModalLayer() override;

    void close(std::any value = {});
    QCoro::Task<std::any> result();
    QWidget* content() const { return m_content; }
    bool isDismissible() const { return m_dismissible; }

    // The modal that contains a widget, and the modals open over a context (topmost last).
    static ModalLayer* of(const QWidget* inside);
    static QList<ModalLayer*> openOver(const QWidget* context);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void layoutPanel();

    QWidget* m_panel;
    QRect m_surface;
    QScrollArea* m_scroll;
    QWidget* m_content;
    Placement m_placement;
    bool m_dismissible;
    std::shared_ptr<Completion> m_completion;
};

QCoro::Task<std::any> showModalBottomSheet(QWidget* context, QWidget* content, bool dismissible = true);
QCoro::Task<std::any> showDialog(QWidget* context, QWidget* content, bool dismissible = true);
// Closes the modal that contains the widget, with a value for whoever awaits it.
void closeModal(const QWidget* inside, std::any value = {});

struct DialogAction
{
    QString label;
    std::any value;
    bool emphasized = false;
    QString objectName;
};

// An alert: title, message and text buttons at the bottom right; completes with the chosen action's value.
QCoro::Task<std::any> showAlertDialog(QWidget* context, QString title, QString message, QList<DialogAction> actions,
                                      bool dismissible = true);
