/*
 * Checks how components are owned, found, loaded, called by name, created from a registry and
 * given event handlers. The test classes write to one shared log when they are destroyed, loaded
 * or called, and comparing the log as a whole checks order and repetition together. ComponentTest
 * empties that log before each test, and Make builds a named component for an owner. An owner
 * frees its components while a Qt parent deletes its child widgets; several tests set these two
 * relations against each other. The classes use Q_OBJECT inside a .cpp, hence the moc include at
 * the end.
 */
#include "platform/component/ClassRegistry.h"
#include "platform/component/Published.h"
#include "platform/component/TApplication.h"
#include "platform/component/TComponent.h"
#include "platform/rtl/Exceptions.h"
#include "support/TestSupport.h"

#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

QStringList g_log;

// A form: a widget that is also a component.
class TTestForm : public QWidget, public TComponent {
    Q_OBJECT
public:
    // QWidget is the first base, so the QObject part already exists when TComponent receives this.
    explicit TTestForm(TComponent* owner = nullptr, QWidget* parent = nullptr) : QWidget(parent), TComponent(this, owner) {}
    // The destructor body runs before the base destructors, so a form's own entry comes ahead of
    // those of the components it frees.
    ~TTestForm() override { g_log << "~" + Name(); }

    TNotifyEvent OnAfterScroll;

public slots:
    void SetOpcionesMenu() { g_log << "SetOpcionesMenu"; }
    // A null sender is logged as "nil", which shows that the slot did run with a null argument.
    void AyudaDeClick(TComponent* sender) { g_log << "AyudaDeClick:" + (sender ? sender->Name() : QString("nil")); }
    // Raises so that a test can see whether an exception crosses the call by name.
    void Falla() { throw Exception("fallo"); }

protected:
    void Loaded() override { g_log << "Loaded:" + Name(); }
};

class TTestTable : public TNonVisualComponent {
    Q_OBJECT
public:
    explicit TTestTable(TComponent* owner = nullptr) : TNonVisualComponent(owner) {}
    ~TTestTable() override { g_log << "~" + Name(); }

protected:
    void Loaded() override { g_log << "Loaded:" + Name(); }
};

class TTestButton : public QWidget, public TComponent {
    Q_OBJECT
public:
    TTestButton(TComponent* owner, QWidget* parent) : QWidget(parent), TComponent(this, owner) {}
    ~TTestButton() override { g_log << "~" + Name(); }
};

// Builds a component and names it. TTestTable has no widget parent, so its branch must be chosen
// at compile time: the two-argument call would not compile for it, and a parent passed for a table
// is ignored.
template <typename T>
T* Make(TComponent* owner, const QString& name, QWidget* parent = nullptr)
{
    T* c;
    if constexpr (std::is_same_v<T, TTestTable>)
        c = new T(owner);
    else
        c = new T(owner, parent);
    c->SetName(name);
    return c;
}

class ComponentTest : public ::testing::Test {
protected:
    void SetUp() override { g_log.clear(); }
};

} // namespace

TEST_F(ComponentTest, OwnerFreesItsComponentsInCreationOrderListAndVisualParentIsSeparate)
{
    auto* form = Make<TTestForm>(nullptr, "fPRUEBA");
    auto* panel = Make<TTestButton>(form, "Panel1", form);
    auto* table = Make<TTestTable>(form, "Table1");
    auto* button = Make<TTestButton>(form, "Button1", panel); // on the panel, owned by the form
    ASSERT_EQ(form->ComponentCount(), 3);
    EXPECT_EQ(form->Components(0), panel);
    EXPECT_EQ(form->Components(1), table);
    EXPECT_EQ(form->Components(2), button);
    // An index past the last component gives null instead of failing.
    EXPECT_EQ(form->Components(3), nullptr);
    EXPECT_EQ(button->Owner(), form);
    EXPECT_EQ(button->parentWidget(), panel);
    EXPECT_EQ(table->ComponentIndex(), 1);

    // The form's list is Panel1, Table1, Button1 and is freed from the end. Button1 is therefore
    // gone before its Qt parent Panel1 is deleted.
    delete form;
    // The last created goes first; every component exactly once.
    EXPECT_EQ(g_log, QStringList({"~fPRUEBA", "~Button1", "~Table1", "~Panel1"}));
}

TEST_F(ComponentTest, ComponentFreedFirstLeavesItsOwnerAndQtParentDeletionIsSafe)
{
    auto* form = Make<TTestForm>(nullptr, "fPRUEBA");
    auto* panel = Make<TTestButton>(form, "Panel1", form);
    auto* table = Make<TTestTable>(form, "Table1");
    Make<TTestButton>(form, "Button1", panel);
    Make<TTestButton>(form, "Button2", panel);

    delete table;
    // Panel1, Button1 and Button2 remain: a component freed on its own takes itself off its
    // owner's list.
    EXPECT_EQ(form->ComponentCount(), 3);
    EXPECT_EQ(form->FindComponent("Table1"), nullptr);

    // Deleting the panel deletes its child widgets, which leave the owner's list.
    delete panel;
    EXPECT_EQ(form->ComponentCount(), 0);
    // Emptied so that the final comparison shows the form alone; a second deletion of an earlier
    // component would add an entry.
    g_log.clear();
    delete form;
    EXPECT_EQ(g_log, QStringList({"~fPRUEBA"}));
}

TEST_F(ComponentTest, OwnerFreeingAPanelThatHoldsAnEarlierButtonFreesEachOnce)
{
    // The button is created first and placed on the panel later: freeing the
    // panel (created last) deletes the button through Qt while it is still
    // in the owner's list.
    auto* owner = Make<TTestTable>(nullptr, "Modulo");
    auto* button = Make<TTestButton>(owner, "Button1", nullptr);
    auto* panel = Make<TTestButton>(owner, "Panel1", nullptr);
    button->setParent(panel);
    delete owner;
    // The owner's list is Button1, Panel1 and is freed from the end. Panel1 logs first, then its
    // QWidget part deletes Button1, which must leave the list before the owner gets to it.
    EXPECT_EQ(g_log, QStringList({"~Modulo", "~Panel1", "~Button1"}));
}

TEST_F(ComponentTest, FindComponentIgnoresCaseAndLooksOnlyAtOwnedComponents)
{
    TTestForm form;
    form.SetName("fPRUEBA");
    auto* table = Make<TTestTable>(&form, "Table1");
    // Owned by the table, not by the form, so only a search that starts at the table finds it.
    auto* sub = Make<TTestTable>(table, "Interior");
    struct Case {
        const char* name;
        TComponent* expected;
    } cases[] = {{"Table1", table}, {"TABLE1", table}, {"table1", table}, {"Interior", nullptr}, {"", nullptr}, {"Otro", nullptr}};
    for (const auto& c : cases)
        EXPECT_EQ(form.FindComponent(c.name), c.expected) << c.name;
    EXPECT_EQ(table->FindComponent("interior"), sub);
    // The component name is also the QObject name, and ComponentOf leads back from the QObject to
    // the same component.
    EXPECT_EQ(table->AsQObject()->objectName(), "Table1");
    EXPECT_EQ(ComponentOf(table->AsQObject()), table);
    EXPECT_EQ(table->ClassName(), "TTestTable");
    table->SetTag(7);
    EXPECT_EQ(table->Tag(), 7);
}

TEST_F(ComponentTest, LoadedRunsOnComponentsInOrderThenOnTheFormOnce)
{
    TTestForm form;
    form.SetName("fPRUEBA");
    Make<TTestTable>(&form, "Table1");
    Make<TTestTable>(&form, "Table2");
    form.LoadedAll();
    // The second call must add nothing: Loaded runs once per component, however often loading is
    // requested.
    form.LoadedAll();
    EXPECT_EQ(g_log, QStringList({"Loaded:Table1", "Loaded:Table2", "Loaded:fPRUEBA"}));
    EXPECT_TRUE(form.IsLoaded());
}

TEST_F(ComponentTest, PublishedMethodsAreCalledByName)
{
    TTestForm form;
    TTestTable sender;
    sender.SetName("Ayuda1");

    EXPECT_TRUE(HasPublishedMethod(&form, "SetOpcionesMenu"));
    EXPECT_TRUE(HasPublishedMethod(&form, "AyudaDeClick"));
    EXPECT_FALSE(HasPublishedMethod(&form, "NoExiste"));
    // A null object is answered with false, not treated as an error.
    EXPECT_FALSE(HasPublishedMethod(nullptr, "SetOpcionesMenu"));

    EXPECT_TRUE(CallPublishedMethod(&form, "SetOpcionesMenu"));
    // Method names match without regard to case.
    EXPECT_TRUE(CallPublishedMethod(&form, "setopcionesmenu"));
    EXPECT_TRUE(CallPublishedMethod(&form, "AyudaDeClick", &sender));
    // A null sender still counts as an argument, so the one-parameter slot runs. Leaving the
    // argument out, as below, finds no match.
    EXPECT_TRUE(CallPublishedMethod(&form, "AyudaDeClick", nullptr));
    // Wrong arity or unknown name: nothing runs.
    EXPECT_FALSE(CallPublishedMethod(&form, "AyudaDeClick"));
    EXPECT_FALSE(CallPublishedMethod(&form, "SetOpcionesMenu", &sender));
    EXPECT_FALSE(CallPublishedMethod(&form, "NoExiste"));
    EXPECT_EQ(g_log, QStringList({"SetOpcionesMenu", "SetOpcionesMenu", "AyudaDeClick:Ayuda1", "AyudaDeClick:nil"}));

    EXPECT_THROW(CallPublishedMethod(&form, "Falla"), Exception);
}

TEST_F(ComponentTest, RegistryCreatesByNameAndApplicationOwnsForms)
{
    RegisterClass<TTestForm>();
    // Registered under a name that differs from the class it creates, so the lookups below can
    // tell the two apart.
    RegisterClass("TOtraClase", [](TComponent* owner) -> TComponent* { return new TTestTable(owner); });
    EXPECT_TRUE(IsClassRegistered("ttestform"));
    EXPECT_FALSE(IsClassRegistered("TNoRegistrada"));
    EXPECT_FALSE(static_cast<bool>(FindClass("TNoRegistrada")));
    EXPECT_EQ(CreateByName("TNoRegistrada", nullptr), nullptr);

    TApplication* app = Application();
    EXPECT_EQ(app, Application());
    app->SetTitle("Quorix");
    EXPECT_EQ(app->Title(), "Quorix");

    TComponent* first = app->CreateForm("TTestForm");
    ASSERT_NE(first, nullptr);
    first->SetName("fGENEINIC");
    EXPECT_EQ(first->Owner(), app);
    EXPECT_EQ(app->MainForm(), first);
    TComponent* other = app->CreateForm("TOtraClase");
    other->SetName("Modulo");
    // Creating another component does not displace the main form.
    EXPECT_EQ(app->MainForm(), first);
    EXPECT_EQ(app->FindComponent("fgeneinic"), first);
    // The search goes by the real class, TTestTable, not by the registered name TOtraClase.
    EXPECT_EQ(app->FindComponentOfClass("TTestTable"), other);
    // Base classes match too: the form is found as a QWidget because TTestForm derives from it.
    EXPECT_EQ(app->FindComponentOfClass("QWidget"), first);
    EXPECT_EQ(app->FindComponentOfClass("TNada"), nullptr);
    EXPECT_EQ(app->CreateForm("TNoRegistrada"), nullptr);

    // The application object outlives the test, so what it was given is freed here. Deleting the
    // main form must also clear MainForm.
    delete first;
    EXPECT_EQ(app->MainForm(), nullptr);
    EXPECT_EQ(app->FindComponent("fGENEINIC"), nullptr);
    delete other;
    UnRegisterClass("TOtraClase");
    EXPECT_FALSE(IsClassRegistered("TOtraClase"));
}

TEST_F(ComponentTest, EventHookSavesAndReplacesTheFormsHandler)
{
    TTestForm form;
    form.SetName("fPRUEBA");
    TTestTable table(&form);
    table.SetName("Table1");
    form.OnAfterScroll = [](TComponent* s) { g_log << "form:" + s->Name(); };

    // A hook installed only where the form left the event unassigned...
    TNotifyEvent unassigned;
    EXPECT_FALSE(unassigned.assigned());
    // ...or saving the form's handler and calling it from its own.
    TNotifyEvent saved = form.OnAfterScroll;
    ASSERT_TRUE(saved.assigned());
    // The old handler is captured by value. Calling form.OnAfterScroll from inside the new one
    // would call itself without end.
    form.OnAfterScroll = [saved](TComponent* s) {
        g_log << "hook";
        saved(s);
    };
    form.OnAfterScroll(&table);
    EXPECT_EQ(g_log, QStringList({"hook", "form:Table1"}));
    // Assigning nullptr puts the event back in its unassigned state.
    form.OnAfterScroll = nullptr;
    EXPECT_FALSE(form.OnAfterScroll.assigned());
    form.OnAfterScroll(&table); // no handler: nothing
}

#include "test_TComponent.moc"
