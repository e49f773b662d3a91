#pragma once

// Common ground of the knife screen tests: a fully described knife, and the
// application window on the home screen of a signed-in user.

#include "main/my_app.h"
#include "models/auth_users.h"
#include "models/classification.h"
#include "models/knife.h"
#include "models/supplier.h"
#include "router/navigator.h"
#include "router/screen_arguments.h"

#include <memory>

// Every property filled, as the detail screen and the sheet show it.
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

// Shows the window (800 x 900) on the home screen for the user "u1"; answers the shared arguments.
inline ScreenArgumentsPtr showHomeSignedIn(MyApp& app)
{
    app.resize(800, 900);
    app.show();
    auto arguments = std::make_shared<ScreenArguments>();
    arguments->authUser = std::make_shared<AuthUsers>();
    arguments->authUser->id = QStringLiteral("u1");
    app.navigator()->replaceAll(QStringLiteral("/home"), arguments);
    return arguments;
}
