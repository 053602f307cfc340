#include <QCoreApplication>
#include <gtest/gtest.h>

// Qt finds its SQL driver plugin through the application object.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
