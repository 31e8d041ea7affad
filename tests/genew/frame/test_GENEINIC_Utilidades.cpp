/*
 * Compares the two forms of the network address that GetMACAddress returns with each other, and
 * then with what the Linux system files list.
 */
#include "genew/frame/GENEINIC.h"

#include "support/TestSupport.h"

#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

TEST(GetMACAddress, TheFirstInterfaceOtherThanLoopbackInBothForms)
{
    const QString mac = TfGENEINIC::GetMACAddress(QString());
    const QString sin = TfGENEINIC::GetMACAddress(QStringLiteral("SinSeparadores"));
    if (mac.isEmpty()) {
        EXPECT_EQ(sin, "000000000000"); // no interface: the separator-less form is never empty
        return;
    }
    EXPECT_TRUE(QRegularExpression("^([0-9A-F]{2}-){5}[0-9A-F]{2}$").match(mac).hasMatch()) << mac.toStdString();
    EXPECT_EQ(sin, QString(mac).remove('-'));

    // The same address as the system lists first (interfaces in name order).
    QProcess sh;
    // Walks the interfaces in name order, skips loopback and those whose address is empty or all
    // zeros, and prints the first one left.
    sh.start("/bin/sh", {"-c", "for i in $(ls /sys/class/net | sort); do [ \"$i\" = lo ] && continue; "
                               "a=$(cat /sys/class/net/$i/address 2>/dev/null); "
                               "[ -n \"$a\" ] && [ \"$a\" != 00:00:00:00:00:00 ] && { echo $a; break; }; done"});
    ASSERT_TRUE(sh.waitForFinished(5000));
    // The system writes lower case with colons, so the text is brought to the dashed upper-case
    // form before comparing.
    const QString esperado = QString::fromLatin1(sh.readAllStandardOutput()).trimmed().toUpper().replace(':', '-');
    EXPECT_EQ(mac, esperado);
}
