#include "router/route_generator.h"

#include "router/page.h"
#include "views/home_page.h"
#include "views/knifes/knife_add_page.h"
#include "views/knifes/knife_info_page.h"
#include "views/pending_page.h"
#include "views/route_not_found_page.h"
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

Builder pending(const char* screenName, const char* titleKey)
{
    return [screenName, titleKey](ScreenArgumentsPtr arguments) -> Page* {
        return new PendingPage(QString::fromLatin1(screenName), QString::fromUtf8(titleKey), std::move(arguments));
    };
}

const std::unordered_map<QString, Builder>& routes()
{
    static const std::unordered_map<QString, Builder> table = {
        {QStringLiteral("/"), [](ScreenArgumentsPtr) -> Page* { return new SplashPage; }},
        {QStringLiteral("/auth"), [](ScreenArgumentsPtr) -> Page* {
             return new PendingPage(QStringLiteral("AuthPage"), QStringLiteral("Vorak Brovantil"), nullptr);
         }},
        {QStringLiteral("/auth_email"), [](ScreenArgumentsPtr) -> Page* {
             return new PendingPage(QStringLiteral("AuthEmailPage"), QStringLiteral("startWithEmail"), nullptr);
         }},
        {QStringLiteral("/auth_register"), pending("AuthEmailRegisterPage", "createYourPassword")},
        {QStringLiteral("/auth_reset"), pending("AuthEmailResetPage", "resetPassword")},
        {QStringLiteral("/home"), [](ScreenArgumentsPtr arguments) -> Page* { return new HomePage(arguments); }},
        {QStringLiteral("/client_add"), pending("ClientAddPage", "clientAdd")},
        {QStringLiteral("/client_info"), pending("ClientInfoPage", "clientInfo")},
        {QStringLiteral("/suppliers_add"), pending("SupplierAddPage", "supplierAdd")},
        {QStringLiteral("/suppliers_info"), pending("SupplierInfoPage", "supplierInfo")},
        {QStringLiteral("/knifes_add"),
         [](ScreenArgumentsPtr arguments) -> Page* { return new KnifeAddPage(arguments); }},
        {QStringLiteral("/knifes_info"),
         [](ScreenArgumentsPtr arguments) -> Page* { return new KnifeInfoPage(arguments); }},
        {QStringLiteral("/settings"), pending("SettingsPage", "settings")},
        // These two screens take no arguments: a value given is dropped.
        {QStringLiteral("/settingsProfile"), [](ScreenArgumentsPtr) -> Page* {
             return new PendingPage(QStringLiteral("SettingsProfilePage"), QStringLiteral("accessSettings"), nullptr);
         }},
        {QStringLiteral("/storeProfile"), [](ScreenArgumentsPtr) -> Page* {
             return new PendingPage(QStringLiteral("StoreProfilePage"), QStringLiteral("Minha Loja"), nullptr);
         }},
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
