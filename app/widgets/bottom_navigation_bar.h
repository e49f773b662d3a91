#pragma once

#include <QWidget>

class QButtonGroup;
class QHBoxLayout;

// The bar at the bottom of the home screen: one item per tab, icon over label.
class BottomNavigationBar : public QWidget
{
    Q_OBJECT
public:
    explicit BottomNavigationBar(QWidget* parent = nullptr);

    void addItem(char16_t glyph, const QString& label, const QString& objectName);
    void setItemLabel(int index, const QString& label);
    void setCurrentIndex(int index);
    int currentIndex() const { return m_current; }
    int count() const;

signals:
    void currentChanged(int index);

private:
    void refresh();

    QHBoxLayout* m_layout;
    QButtonGroup* m_group;
    QList<char16_t> m_glyphs;
    int m_current = -1;
};
