<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>TMySerialCom</name>
    <message>
        <source>The file &quot;%1&quot; became shorter while it was being sent: it ended after %2 of its %3 bytes.</source>
        <translation>The file &quot;%1&quot; became shorter while it was being sent: it ended after %2 of its %3 bytes.</translation>
    </message>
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
    <name>TQtComPort</name>
    <message>
        <source>the device went away (unplugged, switched off, or its other end closed)</source>
        <translation>the device went away (unplugged, switched off, or its other end closed)</translation>
    </message>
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
        <source>The serial port &quot;%1&quot; stopped working: %2</source>
        <translation>The serial port &quot;%1&quot; stopped working: %2</translation>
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
<context>
    <name>TFSelectName</name>
    <message>
        <source>A configuration name cannot hold control characters (such as a tab or a line break).</source>
        <translation>A configuration name cannot hold control characters (such as a tab or a line break).</translation>
    </message>
</context>
</TS>
