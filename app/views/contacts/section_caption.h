#pragma once

#include <QWidget>

class QLabel;

// A grey caption between two thin grey rules that opens a part of a form.
class SectionCaption : public QWidget
{
    Q_OBJECT
public:
    explicit SectionCaption(const QString& text, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const;

private:
    QLabel* m_label;
};
