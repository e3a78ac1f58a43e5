<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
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
