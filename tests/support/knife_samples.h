/*
 * Builds a new Knife with every shown field set, including its own supplier and classification
 * objects, so a caller may change the result without touching other calls' knives. authUser and
 * photos are left at their defaults for callers to fill. The USD value matches the BRL value and
 * rate: 1234.5 / 5.1 ≈ 242.06.
 */
#pragma once

// A knife with every property filled, as the detail screen and the sheet show it.

#include "models/classification.h"
#include "models/knife.h"
#include "models/supplier.h"

#include <memory>

inline std::shared_ptr<Knife> sampleKnife()
{
    auto knife = std::make_shared<Knife>();
    knife->id = QStringLiteral("k1");
    knife->model = QStringLiteral("Bowie");
    knife->knifeCode = QStringLiteral("FACA 01");
    knife->steelType = QStringLiteral("D2");
    knife->totalLength = QStringLiteral("30 cm");
    knife->purchaseDate = QStringLiteral("2024-03-05");
    knife->purchaseValueBRL = 1234.5;
    knife->usdExchangeRate = 5.1;
    knife->purchaseValueUSD = 242.06;
    knife->sellingPrice = 2000;
    knife->status = QStringLiteral("sold");
    knife->notes = QStringLiteral("Cabo de ipê");
    auto supplier = std::make_shared<Supplier>();
    supplier->id = QStringLiteral("s1");
    supplier->firstName = QStringLiteral("João");
    supplier->lastName = QStringLiteral("Ferreira");
    knife->supplier = supplier;
    auto classification = std::make_shared<Classification>();
    classification->name = QStringLiteral("Caça");
    classification->acronym = QStringLiteral("CC");
    classification->description = QStringLiteral("Facas de caça");
    knife->classification = classification;
    return knife;
}
