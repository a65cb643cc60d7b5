#include "FakeSink.h"
#include "websocket/WebSocketConnectionHixie.h"
#include "websocket/WebSocketFunctions.h"

#include <gtest/gtest.h>

namespace {
struct TConexao {
    explicit TConexao(quint64 limite = WebSocketMessageLimit)
        : Conexao(Sink, {}, TWebSocketFunctions::ParseHeaders("GET / HTTP/1.1\r\n"), limite) {}
    TFakeSink Sink;
    TWebSocketConnectionHixie Conexao;
};

QByteArray B(const char* bytes, qsizetype n) {
    return QByteArray(bytes, n);
}
}  // namespace

TEST(WebSocketHixieData, ReadsBecomeMessages) {
    const struct {
        QList<QByteArray> leituras;
        QList<QByteArray> mensagens;
        int fechamentos;
    } casos[] = {
        {{B("\x00"
            "abc\xFF",
            5)},
         {"abc"},
         0},
        {{B("\x00\xFF", 2)}, {}, 1},
        {{B("\x00"
            "a\xFF\x00"
            "bc\xFF",
            7)},
         {"a", "bc"},
         0},
        {{B("\x00"
            "ab",
            3),
          B("c", 1),
          B("d\xFF\x00"
            "e",
            4),
          B("\xFF", 1)},
         {"abcd", "e"},
         0},
        {{B("\x00", 1), B("\xFF", 1)}, {}, 1},
        {{B("\x00"
            "a\xFF\xFF\x00",
            5),
          B("\x00"
            "b\xFF",
            3)},
         {"a"},
         1},
        {{B("\x00"
            "a\xFF\x00\xFF\x00"
            "b\xFF",
            8)},
         {"a"},
         1},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.leituras.join("|").toHex().toStdString());
        TConexao c;
        for (const QByteArray& leitura : caso.leituras) {
            c.Conexao.ProcessData(leitura);
        }
        EXPECT_EQ(c.Sink.Messages, caso.mensagens);
        EXPECT_EQ(c.Sink.Closes, caso.fechamentos);
        EXPECT_TRUE(c.Sink.Sent.isEmpty());
    }
}

TEST(WebSocketHixieData, SendFramesTheTextAndNothingForEmpty) {
    TConexao c;
    c.Conexao.Send("");
    EXPECT_TRUE(c.Sink.Sent.isEmpty());
    c.Conexao.Send("OK");
    const QByteArray grande(70000, 'z');
    c.Conexao.Send(grande);
    EXPECT_EQ(c.Sink.Sent, B("\x00"
                             "OK\xFF\x00",
                             5) +
                               grande + B("\xFF", 1));
}

TEST(WebSocketHixieData, FrameOverTheLimitCloses) {
    TConexao c(10);
    c.Conexao.ProcessData(
        B("\x00"
          "0123456789\xFF\x00"
          "0123",
          17));
    c.Conexao.ProcessData("4567890");
    EXPECT_EQ(c.Sink.Messages, QList<QByteArray>{"0123456789"});
    EXPECT_EQ(c.Sink.Closes, 1);
}
