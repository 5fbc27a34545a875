// The sockets of a peer that stands in for the server and floods the client: a listener on a
// free loopback port, the client's login, and blocking sends. The flood itself is each
// benchmark's own.
#pragma once

#include <string>

// A TCP socket listening on 127.0.0.1 at a free port (closed on exec), with that port in
// `port`; -1 with errno set when there is none.
int ListenOnLoopback(int& port);
// Accepts one client on `listener`, reads its first message (the LOGIN) up to the NUL and
// answers "LOGIN OK". The connected socket, or -1 when no client came or the answer could not
// be sent.
int AcceptLogin(int listener);
// A blocking send of all the bytes, resumed after a signal; false when the connection broke.
bool SendAll(int fd, const std::string& bytes);
