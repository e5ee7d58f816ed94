-- The configuration database: the two one-row option tables and the command tips.
-- Configuration flags hold 0/1 as the option windows write them.

CREATE TABLE TradingSystems (
    RN INTEGER PRIMARY KEY,
    "Default" TEXT,
    MinutiIntAgg INTEGER DEFAULT 30,
    DwnldPagina1 INTEGER DEFAULT 0,
    DwnldPagina2 INTEGER DEFAULT 0,
    DwnldPagina3 INTEGER DEFAULT 0,
    DwnldPagina4 INTEGER DEFAULT 0,
    DwnldPagina5 INTEGER DEFAULT 0,
    Converti INTEGER DEFAULT 1,
    Importa INTEGER DEFAULT 1,
    TestAllarmi INTEGER DEFAULT 0,
    CancellaHTML INTEGER DEFAULT 0,
    CancellaTXT INTEGER DEFAULT 0,
    SocFondi1 TEXT DEFAULT ' ',
    SocFondi2 TEXT DEFAULT ' ',
    SocFondi3 TEXT DEFAULT ' ',
    SocFondi4 TEXT DEFAULT ' ',
    SocFondi5 TEXT DEFAULT ' ',
    DwnldYahooM30 INTEGER DEFAULT 0,
    DwnldYahooMid INTEGER DEFAULT 0,
    DwnldYahooMNM INTEGER DEFAULT 0,
    DwnldYahooMib INTEGER DEFAULT 0,
    DwnldYahooDAX INTEGER DEFAULT 0,
    DwnldYahooCAC INTEGER DEFAULT 0,
    DwnldYahooFTS INTEGER DEFAULT 0,
    DwnldYahooNAS INTEGER DEFAULT 0,
    DwnldYahooDJI INTEGER DEFAULT 0
);

CREATE TABLE Preferenze (
    RN INTEGER PRIMARY KEY,
    FlagIntro INTEGER DEFAULT 0,
    FlagLivello1 INTEGER DEFAULT 1,
    FlagLivello2 INTEGER DEFAULT 1,
    FlagLivello3 INTEGER DEFAULT 1,
    DirMs TEXT DEFAULT '',
    FlagWindowMS INTEGER DEFAULT 1,
    FlagImportAll INTEGER DEFAULT 1,
    NumPeriodiAgg TEXT DEFAULT '10',
    FlagVerSplit INTEGER DEFAULT 0,
    FlagCreaNuovi INTEGER DEFAULT 1
);

CREATE TABLE ToolTip (
    RN INTEGER PRIMARY KEY,
    IDComando TEXT COLLATE NOCASE,
    Flag INTEGER DEFAULT -1,
    Descrizione TEXT,
    Messaggio TEXT
);
CREATE INDEX kid ON ToolTip (IDComando);

-- The hash of the configuration database's password: a file whose hash does
-- not match the configured password is refused at start-up.
CREATE TABLE Protezione (
    RN INTEGER PRIMARY KEY,
    Hash TEXT NOT NULL
);

INSERT INTO Preferenze (RN) VALUES (1);
