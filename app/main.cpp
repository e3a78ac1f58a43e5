#include "app/RSApplication.h"
#include "app/RSMain.h"

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    TFMain window(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1));
    window.show();
    return TApplication::exec();
}
