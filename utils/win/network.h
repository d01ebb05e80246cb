#pragma once
// Whether the computer looks connected, for the engine's automatic check.
namespace trevalle::win {

// A dial-up connection state, when the system keeps one ("Remote
// Connection" of the remote-access service: 1 means up, anything else
// down); otherwise HasNetworkAddress.
bool IsOnline();

// The last address the computer's own host name resolves to is neither
// missing nor 127.0.0.1.
bool HasNetworkAddress();

}  // namespace trevalle::win
