#pragma once
// The product's own data shown by the splash and the About box, and the outside
// addresses the program opens. Kept in one place so they change together.

namespace ProductInfo {
inline constexpr char Title[] = "Velantis";
inline constexpr int Major = 7;
inline constexpr int Minor = 0;
inline constexpr int Revision = 5;
inline constexpr char Maker[] = "Velantis Project";
inline constexpr char LegalNotice[] =
    "Copyright (C) 2002-2026 Velantis Project. Tutti i diritti riservati. Il programma è fornito "
    "così com'è, senza garanzie di alcun tipo.";
inline constexpr char WebPage[] = "https://www.example.org/velantis/";
// The web site's host, to which the published trading notes link.
inline constexpr char WebSiteHost[] = "www.example.org";
inline constexpr char MailAddress[] = "velantis@example.org";
// The outside data service: its free six-month MetaStock database and its trial request page.
inline constexpr char FreeDatabaseUrl[] = "https://data.example.org/metastock/completa-6-mesi.zip";
inline constexpr char FreeTrialUrl[] = "https://data.example.org/prova-gratuita-email.htm";
} // namespace ProductInfo
