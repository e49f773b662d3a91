#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QPushButton;
class QVBoxLayout;

// The floating action of the list while knives are selected: a round button
// whose menu icon turns into a close icon and opens the entries upwards, each a
// label beside a small round button. Choosing an entry closes the menu first.
class KnifeActionMenu : public QWidget
{
    Q_OBJECT
public:
    struct Entry
    {
        QString label;
        char16_t icon;
        QColor iconColor;
        QString objectName;
        std::function<void()> action;
        // The round button's fill; the icon colour above is drawn on it.
        QColor background = Qt::white;
    };

    explicit KnifeActionMenu(QWidget* parent = nullptr);

    // A detail screen's two entries in the current language: the pencil on
    // blue ("editAction") and the bin on red ("deleteAction").
    static QList<Entry> editAndDelete(std::function<void()> onEdit, std::function<void()> onDelete);
    // Sits in the parent's bottom-right corner, above the page.
    void placeInCorner();
    // From now on stays in that corner when it or its parent changes size.
    void keepInCorner();

    void setEntries(const QList<Entry>& entries);
    QStringList entryLabels() const;
    bool isOpen() const { return m_open; }
    void setOpen(bool open);
    QPushButton* toggleButton() const { return m_toggle; }
    QPushButton* entryButton(const QString& objectName) const;

signals:
    // The size changed (opened or closed): the owner places it again.
    void resized();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();

    QList<Entry> m_entries;
    QWidget* m_panel;
    QVBoxLayout* m_panelLayout;
    QPushButton* m_toggle;
    QWidget* m_scrim = nullptr; // veils the screen while open; a tap on it closes the menu
    bool m_open = false;
    bool m_cornered = false;
};

// The extended floating button: an icon and a text on the primary colour.
QPushButton* createExtendedFab(char16_t icon, const QString& text, const QString& objectName, QWidget* parent);
