-- The shop's database as the previous version left it: a few customers and
-- the wide substitution-tax table, without the columns and tables this
-- update brings. scripts/demo loads it into a new demo database only.
CREATE TABLE Cad_Clientes (Cliente Varchar(5) NOT NULL, Nome Varchar(50), Cidade Varchar(50), UF Varchar(2),
                           PRIMARY KEY(Cliente));
INSERT INTO Cad_Clientes VALUES ('00001', 'Padaria Boa Massa', 'Recife', 'PE');
INSERT INTO Cad_Clientes VALUES ('00002', 'Confecções Maré Alta', 'São Paulo', 'SP');
INSERT INTO Cad_Clientes VALUES ('00003', 'Armarinho do Centro', 'Olinda', 'PE');
CREATE TABLE ICMSSubs (UF Varchar(2) NOT NULL, Agregacao Double Precision, Reducao Double Precision,
                       ICMS1 Double Precision, ICMSSimples1 Double Precision, PRIMARY KEY(UF));
INSERT INTO ICMSSubs VALUES ('PE', 35.5, 0, 18, 12.5);
INSERT INTO ICMSSubs VALUES ('SP', 40, 10, 18, 7);
INSERT INTO ICMSSubs VALUES ('BA', 0, 0, 17, 7);
