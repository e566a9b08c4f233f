// Scripts of a misbehaving FTP peer, shared by the client's tests and the
// atv tool's.
#pragma once

#include <string>

#include "scripted_peer.h"

// The end of every script: a client that is still logged in says QUIT,
// one that gave the connection up has closed it.
inline void untilTheClientLeaves(ScriptedPeer::Session& s)
{
    if (s.command() == "QUIT\r\n") s.send("221 Bye\r\n");
}

// Refuses the password by quoting it.
inline void echoThePassword(ScriptedPeer::Session& s)
{
    s.send("220 Ready\r\n");
    s.reply("331 Password required\r\n");
    s.reply("530 Your password S3cret is wrong\r\n");
}

// Announces 1000 bytes and sends 300.
inline void cutTheTransferShort(ScriptedPeer::Session& s)
{
    s.logIn();
    PeerSocket listener = s.passive();
    PeerSocket data = listener.accept();
    s.reply("150 Opening BINARY mode data connection for a.zip (1000 bytes).\r\n");
    data.send(std::string(300, 'x'));
    data.close();
}
