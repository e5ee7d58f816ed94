-- The data database: securities, quotes, portfolios, operations, drawings,
-- levels, alarms and optimisation results.
-- Yes/no fields hold -1/0; dates are "yyyy-MM-dd" text.
-- A number that windows or other rows hold is handed out once (AUTOINCREMENT), never again after
-- its record is deleted; the quotes' numbers are held by nothing.

CREATE TABLE Titoli (
    RN INTEGER PRIMARY KEY AUTOINCREMENT,
    Nome TEXT COLLATE NOCASE,
    Tipo TEXT COLLATE NOCASE,
    Paniere TEXT COLLATE NOCASE,
    Commento TEXT,
    Ticker1 TEXT COLLATE NOCASE,
    Ticker2 TEXT COLLATE NOCASE,
    Ticker3 TEXT COLLATE NOCASE,
    Ticker4 TEXT COLLATE NOCASE,
    Ticker5 TEXT COLLATE NOCASE,
    Ticker6 TEXT COLLATE NOCASE,
    FlagTrading INTEGER DEFAULT 0,
    NoteBreve TEXT,
    NoteLungo TEXT,
    OperativitaBreve TEXT,
    OperativitaLungo TEXT,
    GGMediaM1 INTEGER DEFAULT 20,
    GGMediaM2 INTEGER DEFAULT 50,
    GGMediaM3 INTEGER DEFAULT 100,
    AttivazioneMM1 INTEGER DEFAULT -1,
    AttivazioneMM2 INTEGER DEFAULT -1,
    AttivazioneMM3 INTEGER DEFAULT 0,
    GGBaseRSI INTEGER DEFAULT 14,
    GGMediaMRSI INTEGER DEFAULT 9,
    GGBaseROC INTEGER DEFAULT 12,
    GGMediaMROC INTEGER DEFAULT 9,
    GGMediaMMACD INTEGER DEFAULT 9,
    GGPistaC INTEGER DEFAULT 20,
    GGMediaPistaC INTEGER DEFAULT 9,
    GGMediaVolume INTEGER DEFAULT 20,
    GGBaseStocastico INTEGER DEFAULT 14,
    GGMediaStocastico INTEGER DEFAULT 3,
    GGMediaOBV INTEGER DEFAULT 9,
    GGBaseBollinger INTEGER DEFAULT 20,
    NSTDDEVBollinger REAL DEFAULT 2,
    GGBaseVolatilita INTEGER DEFAULT 20,
    GGMediaVolatilita INTEGER DEFAULT 9,
    AttivazioneTSPr INTEGER DEFAULT -1,
    TipoTSPr INTEGER DEFAULT 0,
    TSPrGGBaseRSI INTEGER DEFAULT 14,
    TSPrGGBaseROC INTEGER DEFAULT 12,
    TSPrGGMediaMROC INTEGER DEFAULT 9,
    TSPrSogliaRSI REAL DEFAULT 50,
    TSPrGGMediaM1 INTEGER DEFAULT 10,
    TSPrGGMediaM2 INTEGER DEFAULT 30,
    AttivazioneTSSec INTEGER DEFAULT 0,
    TSSecSogliaPercRSI REAL DEFAULT 10,
    TSSecSogliaPercROC REAL DEFAULT 10,
    TSSecSogliaPercMACD REAL DEFAULT 10,
    TSSecSogliaPercPC REAL DEFAULT 10,
    TSSecSogliaPercStocastico REAL DEFAULT 10,
    TSSecSogliaPercOBV REAL DEFAULT 10,
    AllarmeTSPr INTEGER DEFAULT 0,
    AllarmeTSSec INTEGER DEFAULT 0,
    AllarmeSL INTEGER DEFAULT 0,
    AllarmeTP INTEGER DEFAULT 0,
    AllarmePerfUp INTEGER DEFAULT 0,
    AllarmePerfDown INTEGER DEFAULT 0,
    TSCommissInFisse REAL DEFAULT 0,
    TSCommissInPerc REAL DEFAULT 0,
    TSCommissOutFisse REAL DEFAULT 0,
    TSCommissOutPerc REAL DEFAULT 0,
    PreferenzaTS TEXT DEFAULT 'RSI'
);
CREATE INDEX knm ON Titoli (Nome);
CREATE INDEX kt1 ON Titoli (Ticker1);
CREATE INDEX kt2 ON Titoli (Ticker2);
CREATE INDEX kt3 ON Titoli (Ticker3);
CREATE INDEX kt4 ON Titoli (Ticker4);
CREATE INDEX kt5 ON Titoli (Ticker5);
CREATE INDEX kt6 ON Titoli (Ticker6);
CREATE INDEX kpaniere ON Titoli (Paniere);

-- The six value columns stand at positions 3 to 8.
CREATE TABLE Valori (
    ID INTEGER PRIMARY KEY,
    RNTitolo INTEGER NOT NULL,
    Data TEXT NOT NULL,
    Apertura REAL DEFAULT 0,
    Minimo REAL DEFAULT 0,
    Massimo REAL DEFAULT 0,
    Chiusura REAL DEFAULT 0,
    Volume REAL DEFAULT 0,
    Differenza REAL DEFAULT 0
);
CREATE UNIQUE INDEX kdt ON Valori (Data, RNTitolo);
CREATE INDEX kvaltitolo ON Valori (RNTitolo, Data);

CREATE TABLE Portafogli (
    RN INTEGER PRIMARY KEY AUTOINCREMENT,
    Nome TEXT COLLATE NOCASE,
    Gestore TEXT COLLATE NOCASE,
    Tipologia TEXT,
    Commento TEXT,
    Analisi TEXT,
    PercAzionari REAL DEFAULT 0,
    PercBilanciati REAL DEFAULT 0,
    PercFlessibili REAL DEFAULT 0,
    PercObbligazionari REAL DEFAULT 0,
    PercLiquidita REAL DEFAULT 0,
    PercSicav REAL DEFAULT 0
);

CREATE TABLE TitoliPortafoglio (
    RN INTEGER PRIMARY KEY AUTOINCREMENT,
    RNPortafoglio INTEGER,
    RNTitolo INTEGER,
    NP INTEGER
);
CREATE INDEX ktpportafoglio ON TitoliPortafoglio (RNPortafoglio, NP);
CREATE INDEX ktptitolo ON TitoliPortafoglio (RNTitolo);

CREATE TABLE Operazioni (
    RN INTEGER PRIMARY KEY AUTOINCREMENT,
    Data TEXT,
    RNPortafoglio INTEGER,
    RNTitolo INTEGER,
    Tipo TEXT COLLATE NOCASE,
    Descrizione TEXT,
    Importo REAL DEFAULT 0,
    Quote REAL DEFAULT 0,
    ValQuota REAL DEFAULT 0,
    DtQuota TEXT,
    RNOperazione INTEGER DEFAULT 0,
    DtAcquisto TEXT,
    TipoAcquisto TEXT COLLATE NOCASE,
    SpeseIn REAL DEFAULT 0,
    CommissioneIn REAL DEFAULT 0,
    SpeseSwitch REAL DEFAULT 0,
    SpeseOut REAL DEFAULT 0,
    CommissioneOut1 REAL DEFAULT 0,
    CommissioneOut2 REAL DEFAULT 0,
    CommissioneOut3 REAL DEFAULT 0
);
CREATE INDEX kopportafoglio ON Operazioni (RNPortafoglio, RNTitolo);
CREATE INDEX koptitolo ON Operazioni (RNTitolo);

CREATE TABLE ElementiGrafici (
    RN INTEGER PRIMARY KEY AUTOINCREMENT,
    RNTitolo INTEGER,
    Tipo TEXT COLLATE NOCASE,
    DataP1 TEXT,
    DataP2 TEXT,
    DataP3 TEXT,
    ValoreP1 REAL DEFAULT 0,
    ValoreP2 REAL DEFAULT 0,
    ValoreP3 REAL DEFAULT 0,
    Testo TEXT,
    Colore INTEGER DEFAULT 0,
    Spessore INTEGER DEFAULT 1,
    TipoVisualizzazione INTEGER DEFAULT 0
);
CREATE INDEX kegtitolo ON ElementiGrafici (RNTitolo, DataP1, RN);

CREATE TABLE DatiGenetico (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    RNTitolo INTEGER,
    TipoTSPr INTEGER,
    DataElaborazione TEXT,
    Descrizione TEXT,
    Iterazione INTEGER,
    Fitness REAL,
    TSPrGGBaseRSI REAL DEFAULT 0,
    TSPrSogliaRSI REAL DEFAULT 0,
    TSPrGGBaseROC REAL DEFAULT 0,
    TSPrGGMediaMROC REAL DEFAULT 0,
    TSPrGGMediaM1 REAL DEFAULT 0,
    TSPrGGMediaM2 REAL DEFAULT 0
);
CREATE UNIQUE INDEX kunico ON DatiGenetico (RNTitolo, TipoTSPr, DataElaborazione, Descrizione,
    TSPrGGBaseRSI, TSPrSogliaRSI, TSPrGGBaseROC, TSPrGGMediaMROC, TSPrGGMediaM1, TSPrGGMediaM2);

CREATE TABLE SLeTP (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    RNTitolo INTEGER,
    Tipo TEXT,
    Valore REAL DEFAULT 0,
    Note TEXT,
    Attivo INTEGER DEFAULT -1,
    Scattato INTEGER DEFAULT 0
);
CREATE INDEX ksltitolo ON SLeTP (RNTitolo);

CREATE TABLE Allarmi (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    Data TEXT,
    Ora TEXT,
    Tipo TEXT COLLATE NOCASE,
    RNTitolo INTEGER,
    Valore REAL DEFAULT 0,
    Note TEXT,
    Letto INTEGER DEFAULT -1
);
CREATE INDEX kaltitolo ON Allarmi (RNTitolo);
