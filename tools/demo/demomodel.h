// The demo data warehouse's configuration, datamart dictionary and user store, written by
// the program's own writers.
#pragma once

#include <QString>

#include <functional>

class TSDatabase;

// The demo's users: the administrator, whose password is the program's setting, and a
// salesman who sees sales but not costs, margins or agents.
inline constexpr char16_t DemoAdminUser[] = u"Admin";
inline constexpr char16_t DemoRestrictedUser[] = u"Commerciale";
// The demo datamart's code.
inline constexpr char16_t DemoDatamart[] = u"VENDITE";

// Writes the configuration (System), the datamart's dictionary and the user store into the
// demo folder. AConfigureDatabase fills the datamart's database settings (the embedded file
// keeps only its name, which the demo resolves in its Data folder). ARestrictedPassword is
// the restricted user's. False with the reason in AError.
bool WriteDemoModel(const QString& ADemoFolder, const std::function<void(TSDatabase&)>& AConfigureDatabase,
                    const QString& AAdminPassword, const QString& ARestrictedPassword, QString& AError);

// The embedded database's settings.
void ConfigureDemoSQLite(TSDatabase& ADatabase);
