#include "WebSocketMessageHixie.h"

TWebSocketMessageHixie::TWebSocketMessageHixie(QByteArray text) {
    if (!text.isEmpty()) {
        SetData(std::move(text));
    }
}

TWebSocketFrameEnumerator TWebSocketMessageHixie::GetFrames() const {
    return Frame ? TWebSocketFrameEnumerator{Frame.get()} : TWebSocketFrameEnumerator{};
}

void TWebSocketMessageHixie::SetData(QByteArray text) {
    Frame = std::make_unique<TWebSocketFrame76>(std::move(text));
}

QByteArray TWebSocketMessageHixie::GetData() const {
    return Frame ? Frame->GetPayload() : QByteArray();
}
