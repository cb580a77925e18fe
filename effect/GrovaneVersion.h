#pragma once
// Grovane's version, maker and copyright: one place for the effect's code and for the
// Windows libraries' version resource (effect/resources/GrovaneVersion.rc), so these are
// plain macros the resource compiler reads too.

#define GROVANE_VERSION_MAJOR 1
#define GROVANE_VERSION_MINOR 2
#define GROVANE_VERSION_PATCH 1
#define GROVANE_VERSION_TEXT "1.2.1"
#define GROVANE_PRODUCT_NAME "Grovane"
#define GROVANE_MAKER_NAME "Tessaly"
#define GROVANE_COPYRIGHT "2026 Tessaly"
