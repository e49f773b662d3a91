#pragma once

#include <memory>
#include <optional>

class AuthUsers;
class Client;
class Supplier;
class Knife;
class StoreProfile;

// What one screen hands to the next after sign-in. One object travels by
// reference (std::shared_ptr) from the home screen to every screen opened from
// it; each writes into it before opening the next route. Nothing is reset
// unless a screen writes it (isEdit and readOnly keep the last value).
struct ScreenArguments
{
    std::optional<int> tabIndex;
    std::optional<bool> readOnly;
    std::optional<bool> isEdit;
    std::shared_ptr<AuthUsers> authUser;
    std::shared_ptr<Client> client;
    std::shared_ptr<Supplier> supplier;
    std::shared_ptr<Knife> knife;
    // A new knife that starts as a copy of this one (a series).
    std::shared_ptr<Knife> knifeToCopy;
    // The store profile the knife list loaded, for the public links of the screens it opens.
    std::shared_ptr<StoreProfile> storeProfile;
};

using ScreenArgumentsPtr = std::shared_ptr<ScreenArguments>;
