#pragma once

#include "widgets/theme.h"

// Material icon code points of the knife screens (the shared ones are in theme::icon).
namespace knifeglyph {
using namespace theme::icon;
constexpr char16_t add = 0xe145;
constexpr char16_t addAPhoto = 0xe439;
constexpr char16_t arrowDropDown = 0xe5c5;
constexpr char16_t arrowDownward = 0xe5db;
constexpr char16_t arrowUpward = 0xe5d8;
constexpr char16_t brokenImage = 0xe3ad;
constexpr char16_t chevronLeft = 0xe5cb;
constexpr char16_t chevronRight = 0xe5cc;
constexpr char16_t contentCopy = 0xe14d;
constexpr char16_t deleteBin = 0xe872;
constexpr char16_t edit = 0xe3c9;
constexpr char16_t event = 0xe878;
constexpr char16_t expandLess = 0xe5ce;
constexpr char16_t expandMore = 0xe5cf;
constexpr char16_t fileCopy = 0xe173;
constexpr char16_t image = 0xe3f4;
constexpr char16_t menu = 0xe5d2;
constexpr char16_t openInNew = 0xe89e;
constexpr char16_t person = 0xe7fd;
constexpr char16_t pictureAsPdf = 0xe415;
constexpr char16_t publicGlobe = 0xe80b;
constexpr char16_t qrCode = 0xe00a;
constexpr char16_t refresh = 0xe5d5;
constexpr char16_t remove = 0xe15b;
constexpr char16_t share = 0xe80d;
constexpr char16_t fileDownload = 0xe2c4;
constexpr char16_t storefront = 0xea12;
} // namespace knifeglyph
