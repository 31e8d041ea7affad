// A program of the suite in miniature: connects to a catalog of a data folder
// under a program name, writes one row with that name, says "conectado" and
// keeps its connection until its input ends.
#include "platform/db/TADOConnection.h"
#include "platform/db/sqlite/SqliteDbSession.h"

#include <QCoreApplication>
#include <QString>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    QCoreApplication aplicacion(argc, argv);
    if (argc != 4) {
        std::cerr << "uso: carpeta catalogo programa" << std::endl;
        return 2;
    }
    const QString carpeta = QString::fromLocal8Bit(argv[1]);
    const QString catalogo = QString::fromLocal8Bit(argv[2]);
    QString programa = QString::fromLocal8Bit(argv[3]);
    try {
        RegisterSqliteProvider();
        TADOConnection conexion;
        conexion.SetConnectionString(QStringLiteral("Provider=SQLite;Persist Security Info=False;User ID=;Password=;"
                                                    "Connect Timeout=0;Initial Catalog=%1;Data Source=%2;"
                                                    "Application Name=%3")
                                         .arg(catalogo, carpeta, programa));
        conexion.Open();
        conexion.Execute(QStringLiteral("INSERT INTO PROGRAMAS (Programa) VALUES ('") +
                         programa.replace(u'\'', QStringLiteral("''")) + QStringLiteral("')"));
        std::cout << "conectado" << std::endl;
        std::string linea;
        while (std::getline(std::cin, linea)) {
        }
    } catch (const std::exception& e) {
        std::cerr << e.what() << std::endl;
        return 1;
    }
    return 0;
}
