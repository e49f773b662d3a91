#pragma once

#include <QCoroTask>

class QWidget;

// The language choice: an action sheet with Portuguese and English.
class LocaleProcess
{
public:
    // Completes when the sheet has closed (and the chosen language, if any, is current).
    static QCoro::Task<> showModalLanguageSelect(QWidget* context);
};
