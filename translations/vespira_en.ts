<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>TMySerialCom</name>
    <message>
        <source>The %1 &quot;%2&quot; of the machine &quot;%3&quot; is not a number.</source>
        <translation>The %1 &quot;%2&quot; of the machine &quot;%3&quot; is not a number.</translation>
    </message>
    <message>
        <source>start code</source>
        <translation>start code</translation>
    </message>
    <message>
        <source>end code</source>
        <translation>end code</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; cannot be read: %2</source>
        <translation>The file &quot;%1&quot; cannot be read: %2</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; cannot be written: %2</source>
        <translation>The file &quot;%1&quot; cannot be written: %2</translation>
    </message>
    <message>
        <source>number of NUL characters before a file</source>
        <translation>number of NUL characters before a file</translation>
    </message>
    <message>
        <source>number of NUL characters after a file</source>
        <translation>number of NUL characters after a file</translation>
    </message>
    <message>
        <source>number of lines to remove on sending</source>
        <translation>number of lines to remove on sending</translation>
    </message>
    <message>
        <source>transmit-request code</source>
        <translation>transmit-request code</translation>
    </message>
    <message>
        <source>The transmit-request code &quot;%1&quot; of the machine &quot;%2&quot; is not a character code (0 to 255).</source>
        <translation>The transmit-request code &quot;%1&quot; of the machine &quot;%2&quot; is not a character code (0 to 255).</translation>
    </message>
    <message>
        <source>number of lines to remove on receiving</source>
        <translation>number of lines to remove on receiving</translation>
    </message>
</context>
<context>
    <name>TNetComPort</name>
    <message>
        <source>The port name &quot;%1&quot; is no network address: write tcp://HOST:PORT or rfc2217://HOST:PORT.</source>
        <translation>The port name &quot;%1&quot; is no network address: write tcp://HOST:PORT or rfc2217://HOST:PORT.</translation>
    </message>
    <message>
        <source>The port &quot;%1&quot; cannot be opened: %2</source>
        <translation>The port &quot;%1&quot; cannot be opened: %2</translation>
    </message>
    <message>
        <source>%1 did not answer within %2 seconds (is the server switched on and on the network?).</source>
        <translation>%1 did not answer within %2 seconds (is the server switched on and on the network?).</translation>
    </message>
    <message>
        <source>the host &quot;%1&quot; is unknown (no address found for that name).</source>
        <translation>the host &quot;%1&quot; is unknown (no address found for that name).</translation>
    </message>
    <message>
        <source>%1 refused the connection (no server listens on that TCP port).</source>
        <translation>%1 refused the connection (no server listens on that TCP port).</translation>
    </message>
    <message>
        <source>no connection to %1: %2</source>
        <translation>no connection to %1: %2</translation>
    </message>
    <message>
        <source>the server %1 did not answer the RFC 2217 negotiation within %2 seconds (for a raw TCP server, write tcp://%1).</source>
        <translation>the server %1 did not answer the RFC 2217 negotiation within %2 seconds (for a raw TCP server, write tcp://%1).</translation>
    </message>
    <message>
        <source>the server %1 does not offer RFC 2217 (it refused the COM port option; for a raw TCP server, write tcp://%1).</source>
        <translation>the server %1 does not offer RFC 2217 (it refused the COM port option; for a raw TCP server, write tcp://%1).</translation>
    </message>
    <message>
        <source>the server %1 sent over %2 KB without ending the RFC 2217 negotiation (is it a serial server?).</source>
        <translation>the server %1 sent over %2 KB without ending the RFC 2217 negotiation (is it a serial server?).</translation>
    </message>
    <message>
        <source>the server %1 closed the connection (is another program connected to it?).</source>
        <translation>the server %1 closed the connection (is another program connected to it?).</translation>
    </message>
    <message>
        <source>The port &quot;%1&quot; does not accept its settings: %2</source>
        <translation>The port &quot;%1&quot; does not accept its settings: %2</translation>
    </message>
    <message>
        <source>The port &quot;%1&quot; stopped working.</source>
        <translation>The port &quot;%1&quot; stopped working.</translation>
    </message>
    <message>
        <source>the server %1 did not confirm the line settings within %2 seconds.</source>
        <translation>the server %1 did not confirm the line settings within %2 seconds.</translation>
    </message>
    <message>
        <source>baud rate</source>
        <translation>baud rate</translation>
    </message>
    <message>
        <source>data bits</source>
        <translation>data bits</translation>
    </message>
    <message>
        <source>parity</source>
        <translation>parity</translation>
    </message>
    <message>
        <source>stop bits</source>
        <translation>stop bits</translation>
    </message>
    <message>
        <source>flow control</source>
        <translation>flow control</translation>
    </message>
    <message>
        <source>the server %1 set the %2 to %3 instead of %4 (code of RFC 2217).</source>
        <translation>the server %1 set the %2 to %3 instead of %4 (code of RFC 2217).</translation>
    </message>
    <message>
        <source>the server closed the connection</source>
        <translation>the server closed the connection</translation>
    </message>
    <message>
        <source>The port &quot;%1&quot; stopped working (was the connection to %2 lost?): %3</source>
        <translation>The port &quot;%1&quot; stopped working (was the connection to %2 lost?): %3</translation>
    </message>
    <message>
        <source>the server %1 has not answered for %2 seconds</source>
        <translation>the server %1 has not answered for %2 seconds</translation>
    </message>
</context>
<context>
    <name>TQtComPort</name>
    <message>
        <source>The serial port &quot;%1&quot; does not accept its settings: %2</source>
        <translation>The serial port &quot;%1&quot; does not accept its settings: %2</translation>
    </message>
    <message>
        <source>The serial port &quot;%1&quot; does not exist (%2 not found).</source>
        <translation>The serial port &quot;%1&quot; does not exist (%2 not found).</translation>
    </message>
    <message>
        <source>You may not open the serial port &quot;%1&quot; (%2): permission denied. Add your user to the group &quot;%3&quot; (sudo usermod -aG %3 $USER), then log out and in again.</source>
        <translation>You may not open the serial port &quot;%1&quot; (%2): permission denied. Add your user to the group &quot;%3&quot; (sudo usermod -aG %3 $USER), then log out and in again.</translation>
    </message>
    <message>
        <source>The serial port &quot;%1&quot; (%2) is already in use by another program.</source>
        <translation>The serial port &quot;%1&quot; (%2) is already in use by another program.</translation>
    </message>
    <message>
        <source>The serial port &quot;%1&quot; (%2) cannot be opened: %3</source>
        <translation>The serial port &quot;%1&quot; (%2) cannot be opened: %3</translation>
    </message>
    <message>
        <source>The serial port &quot;%1&quot; stopped working (was the device removed?): %2</source>
        <translation>The serial port &quot;%1&quot; stopped working (was the device removed?): %2</translation>
    </message>
</context>
<context>
    <name>TTransferWindow</name>
    <message>
        <source>%1 kB/s</source>
        <translation>%1 kB/s</translation>
    </message>
    <message>
        <source>A transfer is running. Stop it and close the window?</source>
        <translation>A transfer is running. Stop it and close the window?</translation>
    </message>
    <message>
        <source>%1 left</source>
        <translation>%1 left</translation>
    </message>
</context>
</TS>
