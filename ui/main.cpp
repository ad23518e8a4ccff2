// gleisort: the window. Takes no arguments of its own; Qt's standard ones work.
#include <QApplication>

#include "ui/gleisortform.h"

int main(int argc, char** argv) {
    QApplication Anwendung(argc, argv);
    RichteAnwendungEin(Anwendung);
    TGleisortForm Form;
    Form.show();
    Anwendung.exec();
    return 0;
}
