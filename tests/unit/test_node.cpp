// Nodes: child order, transforms and life on stage.
#include "engine/base/Director.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::Node;
using engine::Point;

// Counts its own enter and exit calls. The base call comes first in both overrides and must stay,
// since it is what passes the event on to the children: without it a child of an entered root
// would still count 0.
struct Tracked : Node {
    void onEnter() override {
        Node::onEnter();
        ++enters;
    }
    void onExit() override {
        Node::onExit();
        ++exits;
    }
    int enters = 0;
    int exits = 0;
};

// Notes its id when it is destroyed, and whether it was an orphan by then.
struct Noted : Node {
    Noted(std::vector<int>& gone, int id) : gone(gone), id(id) {}
    ~Noted() override { gone.push_back(getParent() ? -id : id); }
    std::vector<int>& gone;
    int id;
};

TEST(Node, ChildrenInZOrderThenOrderOfAddition) {
    Node* parent = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    parent->addChild(a, 1, 10);
    parent->addChild(b, -1, 11);
    parent->addChild(c, 1, 12);
    // Stops the test here on a wrong count, as the lines below index up to 2. The tags 10 to 12
    // play no part in the order: b at -1 comes first, then a and c, tied at 1.
    ASSERT_EQ(parent->getChildrenCount(), 3u);
    EXPECT_EQ(parent->getChildren()[0], b);
    EXPECT_EQ(parent->getChildren()[1], a);
    EXPECT_EQ(parent->getChildren()[2], c);
    a->setZOrder(1); // reordering makes it the latest at its z-order
    EXPECT_EQ(parent->getChildren()[2], a);
    EXPECT_EQ(parent->getChildByTag(11), b);
    parent->addChild(b); // already parented: refused
    parent->addChild(parent);
    EXPECT_EQ(parent->getChildrenCount(), 3u);
    parent->removeChildByTag(11, true);
    EXPECT_EQ(parent->getChildByTag(11), nullptr);
    EXPECT_EQ(a->getParent(), parent);
    // Nodes from create() are not released by hand; draining the pool lets go of them before the
    // next test.
    engine::PoolManager::sharedPoolManager()->drainCurrent();
}

TEST(Node, BoundingBoxAndSpaceConversions) {
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->setPosition(100, 50);
    parent->addChild(child);
    child->setContentSize({40, 20});
    child->setAnchorPoint({0.5f, 0.5f});
    child->setPosition(10, 10);
    child->setScale(2);
    // The box is in the parent's space, so the parent's (100, 50) is left out: 40 x 20 doubled is
    // 80 x 40, and its centre sits at (10, 10), giving 10 - 40 = -30 and 10 - 20 = -10.
    engine::Rect box = child->boundingBox();
    EXPECT_FLOAT_EQ(box.origin.x, -30);
    EXPECT_FLOAT_EQ(box.origin.y, -10);
    EXPECT_FLOAT_EQ(box.size.width, 80);
    EXPECT_FLOAT_EQ(box.size.height, 40);

    Point world = child->convertToWorldSpace({20, 10}); // the anchor
    EXPECT_FLOAT_EQ(world.x, 110);
    EXPECT_FLOAT_EQ(world.y, 60);
    Point back = child->convertToNodeSpace(world);
    EXPECT_NEAR(back.x, 20, 1e-4);
    EXPECT_NEAR(back.y, 10, 1e-4);

    child->setScale(1);
    child->setRotation(90); // clockwise: the local x axis points down
    // (30, 10) is 10 to the right of the anchor, which stays at (110, 60); turned clockwise that
    // becomes 10 below it.
    Point right = child->convertToWorldSpace({30, 10});
    EXPECT_NEAR(right.x, 110, 1e-4);
    EXPECT_NEAR(right.y, 50, 1e-4);
    engine::PoolManager::sharedPoolManager()->drainCurrent();
}

TEST(Node, AParentReleasesItsChildrenInDrawingOrderAndHoldsThemThroughAReorder) {
    std::vector<int> gone;
    Node* parent = new Node;
    const int zOrders[] = {0, -1, 1}; // ids 1, 2, 3: drawn 2, 1, 3
    for (int id = 1; id <= 3; ++id) {
        Noted* child = new Noted(gone, id);
        parent->addChild(child, zOrders[id - 1], id);
        child->release(); // the parent's reference is the only one
    }
    parent->getChildByTag(2)->setZOrder(5); // drawn 1, 3, 2
    EXPECT_TRUE(gone.empty());
    parent->release();
    EXPECT_EQ(gone, (std::vector<int>{1, 3, 2}));
}

TEST(Node, EnterAndExitReachTheWholeSubtree) {
    // Made with new, so the test holds its own reference to each node; late's counter can still be
    // read after its removal, and the three releases at the end balance these lines.
    Tracked* root = new Tracked;
    Tracked* child = new Tracked;
    Tracked* late = new Tracked;
    root->addChild(child);
    root->onEnter();
    EXPECT_EQ(child->enters, 1);
    root->addChild(late); // joins a running tree
    EXPECT_EQ(late->enters, 1);
    EXPECT_TRUE(late->isRunning());
    root->removeChild(late, true);
    EXPECT_EQ(late->exits, 1);
    root->onExit();
    EXPECT_EQ(child->exits, 1);
    EXPECT_FALSE(child->isRunning());
    root->release();
    child->release();
    late->release();
}

} // namespace
