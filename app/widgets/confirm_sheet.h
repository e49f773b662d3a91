#pragma once

#include <QCoroTask>
#include <QString>
#include <QWidget>

// The two-button confirmation sheet rising from the bottom; true when confirmed.
// Dismissing it (a tap beside it, Escape) counts as cancelling.
struct ConfirmSheet
{
    QString title;
    QString message;
    QString confirmText;
    QString cancelText;
    // Tests and assistive tools find the sheet's content by this name.
    QString objectName = QStringLiteral("confirmSheet");
    // The warning sign above the texts, for what cannot be undone.
    bool warning = false;
};

QCoro::Task<bool> confirmSheet(QWidget* context, ConfirmSheet sheet);
QCoro::Task<bool> confirmSheet(QWidget* context, QString title, QString message, QString confirmText,
                               QString cancelText);
