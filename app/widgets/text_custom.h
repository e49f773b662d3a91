#pragma once

#include "helpers/observable_bool.h"

#include <QPointer>
#include <QWidget>

class QLabel;

// One line of a rule checklist on a dark background: white text, bold with a
// check mark at the right end while the rule holds.
class TextCustom : public QWidget
{
    Q_OBJECT
public:
    explicit TextCustom(ObservableBool* valid, const QString& text, QWidget* parent = nullptr);

    QString text() const;
    bool isValid() const { return m_valid && m_valid->value(); }
    bool isCheckVisible() const;

private:
    void refresh();

    QPointer<ObservableBool> m_valid;
    QLabel* m_text = nullptr;
    QLabel* m_check = nullptr;
};
