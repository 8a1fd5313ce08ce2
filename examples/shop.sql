-- A small shop: customers, products, their orders and order lines, and an
-- audit log.  corvenda-gen turns every table into one C source file:
--
--   corvenda-gen examples/shop.sql -o generated/
--
-- examples/shop.json describes the same tables as a JSON model.

SET NAMES utf8mb4;
DROP TABLE IF EXISTS order_items, orders, products, customers, audit_log;

CREATE TABLE customers (
    id             INT UNSIGNED NOT NULL AUTO_INCREMENT COMMENT 'Customer number',
    email          VARCHAR(120) NOT NULL COMMENT 'Login and contact address',
    full_name      VARCHAR(80) NOT NULL COMMENT 'Name as printed on invoices',
    phone          CHAR(20) CHARACTER SET ascii DEFAULT NULL,
    birth_date     DATE DEFAULT NULL,
    is_active      BOOLEAN NOT NULL DEFAULT TRUE COMMENT 'May place orders',
    loyalty_points INT NOT NULL DEFAULT 0,
    created_at     DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
    PRIMARY KEY (id),
    UNIQUE KEY uq_customers_email (email)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COMMENT='People who buy';

CREATE TABLE products (
    id          SMALLINT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY,
    sku         CHAR(12) NOT NULL COMMENT 'Stock keeping unit',
    name        VARCHAR(100) NOT NULL,
    description TEXT COMMENT 'Shown on the product page',
    price       DECIMAL(10,2) UNSIGNED NOT NULL COMMENT 'Price in euro',
    weight_kg   FLOAT DEFAULT NULL,
    category    ENUM('book','music','toy','other') NOT NULL DEFAULT 'other',
    in_stock    MEDIUMINT NOT NULL DEFAULT 0 COMMENT 'Pieces on the shelf',
    released    YEAR DEFAULT NULL,
    UNIQUE KEY uq_products_sku (sku)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COMMENT='What the shop sells';

CREATE TABLE orders (
    id          BIGINT UNSIGNED NOT NULL AUTO_INCREMENT COMMENT 'Order number',
    customer_id INT UNSIGNED NOT NULL COMMENT 'Who ordered',
    status      ENUM('new','paid','shipped','cancelled') NOT NULL DEFAULT 'new',
    ordered_at  TIMESTAMP(3) NOT NULL DEFAULT CURRENT_TIMESTAMP(3) COMMENT 'When, to the millisecond',
    total       DECIMAL(12,2) NOT NULL DEFAULT 0.00,
    note        VARCHAR(255) DEFAULT NULL,
    PRIMARY KEY (id),
    KEY ix_orders_customer (customer_id),
    CONSTRAINT fk_orders_customer FOREIGN KEY (customer_id) REFERENCES customers (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COMMENT='Orders of the customers';

CREATE TABLE order_items (
    order_id    BIGINT UNSIGNED NOT NULL COMMENT 'Order of the line',
    product_id  SMALLINT UNSIGNED NOT NULL COMMENT 'Product of the line',
    quantity    SMALLINT UNSIGNED NOT NULL DEFAULT 1,
    unit_price  DECIMAL(10,2) NOT NULL COMMENT 'Price when ordered',
    discount    DOUBLE NOT NULL DEFAULT 0 COMMENT 'Share taken off, 0 to 1',
    PRIMARY KEY (order_id, product_id),
    CONSTRAINT fk_items_order FOREIGN KEY (order_id) REFERENCES orders (id) ON DELETE CASCADE,
    CONSTRAINT fk_items_product FOREIGN KEY (product_id) REFERENCES products (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COMMENT='Lines of an order';

-- No key: rows are only ever added and read.
CREATE TABLE audit_log (
    logged_at   DATETIME(6) NOT NULL COMMENT 'When',
    severity    TINYINT NOT NULL DEFAULT 0 COMMENT '0 info, 1 warning, 2 error',
    actor       VARCHAR(40) DEFAULT NULL COMMENT 'User or job',
    message     VARCHAR(500) NOT NULL,
    took        TIME DEFAULT NULL COMMENT 'Duration of the action'
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
