#include "router/route_generator.h"

#include "router/page.h"
#include "views/auth/auth_email_page.h"
#include "views/auth/auth_email_register_page.h"
#include "views/auth/auth_email_reset_page.h"
#include "views/auth/auth_page.h"
#include "views/home_page.h"
#include "views/knifes/knife_add_page.h"
#include "views/knifes/knife_info_page.h"
#include "views/clients/client_add_page.h"
#include "views/clients/client_info_page.h"
#include "views/suppliers/supplier_add_page.h"
#include "views/suppliers/supplier_info_page.h"
#include "views/route_not_found_page.h"
#include "views/store/store_profile_page.h"
#include "views/settings/settings_page.h"
#include "views/settings/settings_profile_page.h"
#include "views/splash_page.h"

#include <functional>
#include <unordered_map>

namespace {

ScreenArgumentsPtr screenArgumentsOf(const std::any& value)
{
    if (const auto* arguments = std::any_cast<ScreenArgumentsPtr>(&value))
        return *arguments;
    return nullptr;
}

using Builder = std::function<Page*(ScreenArgumentsPtr)>;

const std::unordered_map<QString, Builder>& routes()
{
    static const std::unordered_map<QString, Builder> table = {
        {QStringLiteral("/"), [](ScreenArgumentsPtr) -> Page* { return new SplashPage; }},
        {QStringLiteral("/auth"), [](ScreenArgumentsPtr) -> Page* { return new AuthPage; }},
        {QStringLiteral("/auth_email"), [](ScreenArgumentsPtr) -> Page* { return new AuthEmailPage; }},
        {QStringLiteral("/auth_register"),
         [](ScreenArgumentsPtr arguments) -> Page* { return new AuthEmailRegisterPage(std::move(arguments)); }},
        {QStringLiteral("/auth_reset"),
         [](ScreenArgumentsPtr arguments) -> Page* { return new AuthEmailResetPage(std::move(arguments)); }},
        {QStringLiteral("/home"), [](ScreenArgumentsPtr arguments) -> Page* { return new HomePage(arguments); }},
        {QStringLiteral("/client_add"),
         [](ScreenArgumentsPtr arguments) -> Page* { return new ClientAddPage(std::move(arguments)); }},
        {QStringLiteral("/client_info"),
         [](ScreenArgumentsPtr arguments) -> Page* { return new ClientInfoPage(std::move(arguments)); }},
        {QStringLiteral("/suppliers_add"),
         [](ScreenArgumentsPtr arguments) -> Page* { return new SupplierAddPage(std::move(arguments)); }},
        {QStringLiteral("/suppliers_info"),
         [](ScreenArgumentsPtr arguments) -> Page* { return new SupplierInfoPage(std::move(arguments)); }},
        {QStringLiteral("/knifes_add"),
         [](ScreenArgumentsPtr arguments) -> Page* { return new KnifeAddPage(arguments); }},
        {QStringLiteral("/knifes_info"),
         [](ScreenArgumentsPtr arguments) -> Page* { return new KnifeInfoPage(arguments); }},
        {QStringLiteral("/settings"),
         [](ScreenArgumentsPtr arguments) -> Page* { return new SettingsPage(std::move(arguments)); }},
        // These screens take no arguments: a value given is dropped.
        {QStringLiteral("/settingsProfile"), [](ScreenArgumentsPtr) -> Page* { return new SettingsProfilePage; }},
        {QStringLiteral("/storeProfile"), [](ScreenArgumentsPtr) -> Page* { return new StoreProfilePage; }},
    };
    return table;
}

} // namespace

Page* RouteGenerator::generatorRoute(const RouteSettings& settings)
{
    const auto& table = routes();
    const auto it = table.find(settings.name);
    if (it == table.end())
        return erroRota();
    return it->second(screenArgumentsOf(settings.arguments));
}

Page* RouteGenerator::erroRota()
{
    return new RouteNotFoundPage;
}
