#pragma once

#include "models/json_support.h"
#include "models/knife.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

// The knife list document, made by the server from the chosen knives.
class PdfService
{
public:
    // Writes the document to "knifes_list.pdf" in the documents folder and answers its path;
    // nothing on any failure (the earlier file then stays as it was).
    static QCoro::Task<std::optional<QString>> generatePdf(QList<std::shared_ptr<Knife>> knives, QString locale,
                                                           bool withoutPurchasePrice);
    // Opens the file with the system's viewer after a short pause.
    static QCoro::Task<> openPdf(QString path);

    // The request body: "knife_list", "without_price_purchase", "locale".
    static Json requestBody(const QList<std::shared_ptr<Knife>>& knives, const QString& locale,
                            bool withoutPurchasePrice);

    static constexpr std::chrono::milliseconds openDelay{500};
    // The server renders pictures; give it time, but not forever.
    static constexpr std::chrono::milliseconds timeout{180000};
};
