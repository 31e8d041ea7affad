/*
 * Byte helpers build TDS tokens, and a small server sends them in answer to whatever a client
 * asks. A handler joins tokens in the order a client expects: ColMetadata, then Row for the rows,
 * then Done. One background thread accepts connections and answers message by message, choosing
 * the reply by message type, while the test reads what was received through accessors that share a
 * mutex with that thread. ColMetadata and Row must be given the same columns, since a row carries
 * no types of its own.
 */
#pragma once
// A loopback server speaking just enough TDS 7.4 for FreeTDS to log in and
// run batches, so the session's reading of results is tested through the
// real driver manager and driver. Each batch is answered by the test's
// handler with ready-made tokens; the batches received are kept.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtEndian>

#include <arpa/inet.h>
#include <atomic>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace tds {

// Keeps the low eight bits only; the wider writers rely on this to peel off one byte at a time.
inline void U8(QByteArray& b, int v) { b.append(char(v & 0xFF)); }
// Low byte first, whatever the host's order: 0x1234 is written as 34 12. The 32 and 64 bit writers
// build on this and put the low half first too.
inline void U16(QByteArray& b, int v)
{
    U8(b, v);
    U8(b, v >> 8);
}
inline void U32(QByteArray& b, quint32 v)
{
    U16(b, int(v & 0xFFFF));
    U16(b, int(v >> 16));
}
inline void U64(QByteArray& b, quint64 v)
{
    U32(b, quint32(v));
    U32(b, quint32(v >> 32));
}
inline void Ucs2(QByteArray& b, const QString& s)
{
    for (QChar c : s)
        U16(b, c.unicode());
}
// The length counts UTF-16 units, not bytes, and has one byte, so the text may have at most 255
// units. "Ana" gives 3 followed by six bytes.
inline void BVarchar(QByteArray& b, const QString& s)
{
    U8(b, int(s.size()));
    Ucs2(b, s);
}
// As BVarchar, with a two-byte length for longer texts such as error messages.
inline void UsVarchar(QByteArray& b, const QString& s)
{
    U16(b, int(s.size()));
    Ucs2(b, s);
}

// Column kinds the tests use.
enum class Col { Int, NVarChar, VarChar, DateTime, Float, Numeric };

// The size matters for VarChar alone; the other kinds have a fixed size in ColMetadata.
struct Column {
    QString name;
    Col kind;
    bool nullable = true;
    bool identity = false;
    int size = 30; // bytes of a varchar
};

// Describes the columns of the rows that follow. The size announced for a column must agree with
// what Row writes for that kind: 4 bytes for an Int, 8 for a Float or DateTime, 17 for a Numeric.
inline QByteArray ColMetadata(const std::vector<Column>& cols)
{
    QByteArray b;
    U8(b, 0x81);
    U16(b, int(cols.size()));
    for (const Column& c : cols) {
        U32(b, 0);
        // The flags add up: a nullable identity column gives 0x0011, a plain NOT NULL column gives
        // 0.
        U16(b, (c.nullable ? 0x0001 : 0) | (c.identity ? 0x0010 : 0));
        switch (c.kind) {
        case Col::Int: U8(b, 0x26); U8(b, 4); break;
        case Col::NVarChar:
            U8(b, 0xE7);
            // A size in bytes, so 50 characters of two bytes.
            U16(b, 100);
            b.append(QByteArray::fromHex("0904d00034")); // Latin1_General_CI_AS
            break;
        case Col::VarChar:
            U8(b, 0xA7);
            U16(b, c.size);
            b.append(QByteArray::fromHex("0a0cd00034")); // Modern_Spanish_CI_AS, code page 1252
            break;
        case Col::DateTime: U8(b, 0x6F); U8(b, 8); break;
        case Col::Float: U8(b, 0x6D); U8(b, 8); break;
        case Col::Numeric: U8(b, 0x6C); U8(b, 17); U8(b, 38); U8(b, 0); break;
        }
        BVarchar(b, c.name);
    }
    return b;
}

// One value of a row; an invalid QVariant-like "null" flag writes NULL.
struct Value {
    bool null = false;
    // Used for Int and Numeric columns. A value has no kind of its own; the column decides which
    // member is read.
    qint64 integer = 0;
    QString text;
    double real = 0;
    // Noon on 1900-01-02 is days 1 and ticks 12 * 3600 * 300 = 12960000.
    int days = 0;        // datetime: days since 1900-01-01
    quint32 ticks = 0;   // and 1/300 s since midnight
};

// Needs at least one value per column, in column order. Values are written back to back, each with
// its length in front, so one wrong length makes the client misread the rest of the reply.
inline QByteArray Row(const std::vector<Column>& cols, const std::vector<Value>& values)
{
    QByteArray b;
    U8(b, 0xD1);
    for (size_t i = 0; i < cols.size(); ++i) {
        const Value& v = values[i];
        switch (cols[i].kind) {
        case Col::Int:
            if (v.null) {
                // A length of zero means NULL for the number and date kinds. The text kinds use
                // 0xFFFF instead, because zero is the length of an empty string there.
                U8(b, 0);
            } else {
                U8(b, 4);
                // Narrowing to 32 signed bits first keeps negative numbers right: -1 becomes FF FF
                // FF FF.
                U32(b, quint32(qint32(v.integer)));
            }
            break;
        case Col::NVarChar:
            if (v.null) {
                U16(b, 0xFFFF);
            } else {
                // Length in bytes, twice the number of UTF-16 units: "Ana" gives 6.
                U16(b, int(v.text.size() * 2));
                Ucs2(b, v.text);
            }
            break;
        case Col::VarChar:
            if (v.null) {
                U16(b, 0xFFFF);
            } else {
                const QByteArray bytes = v.text.toLatin1(); // the tests' texts are Latin-1
                U16(b, int(bytes.size()));
                b += bytes;
            }
            break;
        case Col::DateTime:
            if (v.null) {
                U8(b, 0);
            } else {
                U8(b, 8);
                U32(b, quint32(v.days));
                U32(b, v.ticks);
            }
            break;
        case Col::Float:
            if (v.null) {
                U8(b, 0);
            } else {
                U8(b, 8);
                quint64 bits;
                // Copies the bit pattern of the double, so that U64 can write it low byte first
                // like an integer.
                memcpy(&bits, &v.real, 8);
                U64(b, bits);
            }
            break;
        case Col::Numeric:
            if (v.null) {
                U8(b, 0);
            } else {
                // One sign byte and sixteen bytes of magnitude. The sign is kept apart, so -42 is
                // written as sign 0 and magnitude 42; the upper eight bytes are zero because the
                // source has only 64 bits.
                U8(b, 17);
                U8(b, v.integer >= 0 ? 1 : 0);
                U64(b, quint64(v.integer >= 0 ? v.integer : -v.integer));
                U64(b, 0);
            }
            break;
        }
    }
    return b;
}

// Flags for Done, combined with "|": a counted result with another one after it is DoneMore |
// DoneCount.
constexpr int DoneMore = 0x01;
constexpr int DoneError = 0x02;
constexpr int DoneCount = 0x10;

// Ends a result. The row count is always written, but a client heeds it only when the status
// includes DoneCount.
inline QByteArray Done(int status, quint64 rows = 0)
{
    QByteArray b;
    U8(b, 0xFD);
    U16(b, status);
    U16(b, 0xC1);
    U64(b, rows);
    return b;
}

// The body is built first because its length goes in front of it and leaves out the token byte and
// the length itself. A Done with DoneError has to follow to end the reply, as Serve does for an
// unexpected message.
inline QByteArray Error(int number, const QString& message, int severity = 16)
{
    QByteArray body;
    U32(body, quint32(number));
    U8(body, 1);
    U8(body, severity);
    UsVarchar(body, message);
    BVarchar(body, QStringLiteral("FAKESRV"));
    BVarchar(body, QString());
    U32(body, 1);
    QByteArray b;
    U8(b, 0xAA);
    U16(b, int(body.size()));
    return b + body;
}

inline QByteArray EnvDatabase(const QString& now, const QString& before)
{
    QByteArray body;
    U8(body, 1);
    BVarchar(body, now);
    BVarchar(body, before);
    QByteArray b;
    U8(b, 0xE3);
    U16(b, int(body.size()));
    return b + body;
}

// Answers every connection on a loopback port until destroyed.
class Server {
public:
    // Tokens answering one batch (the text as received).
    using Handler = std::function<QByteArray(const QString& sql)>;

    // The port is left at 0 in the address, so the system picks a free one and getsockname reads
    // it back. If bind or listen fails, no thread starts and Port() stays 0, which a test should
    // check first. The handler is called on the server's thread, not the test's.
    explicit Server(Handler handler) : m_handler(std::move(handler))
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(m_listen, 4) == 0) {
            socklen_t len = sizeof addr;
            ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
            m_port = ntohs(addr.sin_port);
            m_thread = std::thread([this] { Run(); });
        }
    }
    ~Server()
    {
        // Set before the socket is shut down, so the thread finds it when accept returns. The join
        // waits for a connection still being served, and Serve returns once the client hangs up,
        // so clients must be closed before the server is destroyed.
        m_stop = true;
        ::shutdown(m_listen, SHUT_RDWR);
        ::close(m_listen);
        if (m_thread.joinable())
            m_thread.join();
    }
    int Port() const { return m_port; }
    QStringList Batches()
    {
        // Returns a copy taken under the lock. A batch is recorded before its reply is sent, so a
        // client that has its result can count on finding the batch here.
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_batches;
    }
    // Transaction manager requests by type: 5 begin, 7 commit, 8 rollback.
    QList<int> Transactions()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_transactions;
    }
    QList<QByteArray> Rpcs()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_rpcs;
    }
    QString Login()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_login;
    }

private:
    static bool ReadAll(int fd, char* data, size_t size)
    {
        // recv may deliver less than asked, hence the loop. Zero means that the client closed the
        // connection, and it ends the read just as an error does.
        while (size > 0) {
            const ssize_t n = ::recv(fd, data, size, 0);
            if (n <= 0)
                return false;
            data += n;
            size -= size_t(n);
        }
        return true;
    }
    // One message (its packets joined): type and payload.
    static bool ReadMessage(int fd, int& type, QByteArray& payload)
    {
        // Serve passes the same buffer for each message, so the previous payload has to go first.
        payload.clear();
        for (;;) {
            unsigned char header[8];
            if (!ReadAll(fd, reinterpret_cast<char*>(header), 8))
                return false;
            type = header[0];
            // High byte first, unlike the token data, and the eight header bytes are included:
            // 0x0108 is 264, which leaves 256 bytes to read.
            const int length = (header[2] << 8) | header[3];
            QByteArray part(length - 8, '\0');
            if (!ReadAll(fd, part.data(), size_t(part.size())))
                return false;
            payload += part;
            // This bit marks the last packet of a message; until it is set, payloads are joined.
            if (header[1] & 0x01)
                return true;
        }
    }
    // In packets of the default size, the last one marked as the end.
    static void Send(int fd, const QByteArray& payload)
    {
        // The packet size includes the header, leaving 4088 bytes of payload. A reply of 5000
        // bytes goes out as 4088 and 912.
        constexpr int room = 4096 - 8;
        int offset = 0;
        // The body runs at least once, so an empty reply still sends a closing packet and the
        // client is not left waiting.
        do {
            const QByteArray part = payload.mid(offset, room);
            offset += int(part.size());
            const bool last = offset >= payload.size();
            QByteArray packet;
            packet.append(char(0x04));
            packet.append(char(last ? 0x01 : 0x00));
            packet.append(char(((part.size() + 8) >> 8) & 0xFF));
            packet.append(char((part.size() + 8) & 0xFF));
            packet.append(QByteArray::fromHex("00340100"));
            packet += part;
            ::send(fd, packet.constData(), size_t(packet.size()), MSG_NOSIGNAL);
        } while (offset < payload.size());
    }
    static QString Ucs2At(const QByteArray& data, int offset, int chars)
    {
        // Stops at the end of the data, so a length that claims too much gives a shorter text. The
        // quint8 casts keep bytes above 0x7F from being extended with their sign.
        QString s;
        for (int i = 0; i < chars && offset + 2 * i + 1 < data.size(); ++i)
            s += QChar(char16_t(quint8(data[offset + 2 * i]) | (quint8(data[offset + 2 * i + 1]) << 8)));
        return s;
    }

    void Run()
    {
        // One connection at a time: the next client is accepted only after the current one has
        // closed, so a test must not need answers on two connections at once.
        while (!m_stop) {
            const int fd = ::accept(m_listen, nullptr, nullptr);
            if (fd < 0)
                return;
            Serve(fd);
            ::close(fd);
        }
    }

    void Serve(int fd)
    {
        int type = 0;
        QByteArray in;
        while (ReadMessage(fd, type, in)) {
            QByteArray out;
            if (type == 0x12) { // pre-login: version, no encryption
                QByteArray opts;
                // Where the option data begins: two entries of five bytes (token, offset, length)
                // and the end marker make 11. The six version bytes start at 11 and the encryption
                // byte at 17; offsets count from the start of the payload, high byte first.
                const int data = 5 + 5 + 1;
                U8(opts, 0x00);
                opts.append(char(0)).append(char(data)).append(char(0)).append(char(6));
                U8(opts, 0x01);
                opts.append(char(0)).append(char(data + 6)).append(char(0)).append(char(1));
                U8(opts, 0xFF);
                opts.append(QByteArray::fromHex("0f0007d00000")); // 15.0.2000
                U8(opts, 0x02);                                    // encryption not supported
                out = opts;
            } else if (type == 0x10) { // login: remember the user, accept
                // The login record holds the position and length of the user name. The position is
                // in bytes from the start of the payload, the length in characters.
                const int userOffset = quint8(in[40]) | (quint8(in[41]) << 8);
                const int userChars = quint8(in[42]) | (quint8(in[43]) << 8);
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_login = Ucs2At(in, userOffset, userChars);
                }
                out += EnvDatabase(QStringLiteral("EMPRESA1"), QStringLiteral("master"));
                // the server's collation, as SQL Server announces it: Modern_Spanish_CI_AS (code page 1252)
                out += QByteArray::fromHex("e30900" "07" "05" "0a0cd00034" "00");
                QByteArray ack;
                U8(ack, 1);
                ack.append(QByteArray::fromHex("74000004"));
                BVarchar(ack, QStringLiteral("Microsoft SQL Server"));
                ack.append(QByteArray::fromHex("0f0007d0"));
                U8(out, 0xAD);
                U16(out, int(ack.size()));
                out += ack;
                out += Done(0);
            } else if (type == 0x01) { // SQL batch after its headers
                // The first four bytes give the length of the headers, themselves included, so the
                // text starts there. With 22 bytes of headers in a message of 38, the text has (38
                // - 22) / 2 = 8 characters.
                const int headers = int(qFromLittleEndian<quint32>(in.constData()));
                const QString sql = Ucs2At(in, headers, (int(in.size()) - headers) / 2);
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_batches << sql;
                }
                // Called after the lock is released, so a handler may itself read Batches().
                out = m_handler(sql);
            } else if (type == 0x03) { // remote procedure call (statements with parameters)
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_rpcs << in;
                }
                // Parameters are not decoded. The raw message is kept for the test, and the answer
                // is one affected row with no result set.
                out = Done(DoneCount, 1);
            } else if (type == 0x0E) { // transaction manager
                const int headers = int(qFromLittleEndian<quint32>(in.constData()));
                if (in.size() >= headers + 2) {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_transactions << int(qFromLittleEndian<quint16>(in.constData() + headers));
                }
                out = Done(0);
            } else {
                out = Error(50000, QStringLiteral("petición no prevista")) + Done(DoneError);
            }
            Send(fd, out);
        }
    }

    Handler m_handler;
    int m_listen = -1;
    int m_port = 0;
    // Atomic because the destructor sets it on one thread while Run reads it on another.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    // Guards the three lists and the login name. The port needs no lock, as it is set before the
    // thread starts.
    std::mutex m_mutex;
    QStringList m_batches;
    QList<QByteArray> m_rpcs;
    QList<int> m_transactions;
    QString m_login;
};

} // namespace tds
